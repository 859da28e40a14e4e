// Device-tree records: defaults, the copy of a device record with its channels, and the independence
// of the tree list from the device model.
#include "Common/DeviceTreeRecord.h"
#include "Common/IotModel.h"
#include "ProductKeys.h"
#include "TestSupport.h"

namespace {

// Upper-casing the id for the name keeps iotId and deviceName apart for ids such as "cam", which
// becomes "CAM". The defaults owned 1 and status 1 equal those of a fresh DeviceTree_t, so a test
// that has to prove these two fields are copied must pass other values, as the "shared" device
// does with 0 and 3.
Iot_DeviceInfo Device(const QString& id, const QString& category, int owned = 1, int status = 1) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.categoryKey = category;
    d.deviceName = id.toUpper();
    d.owned = owned;
    d.status = status;
    return d;
}

// Only the link back to the parent is set here. The caller must also put the channel into the
// recorder's children, since that list is what the conversion walks.
Iot_DeviceInfo Channel(const QString& id, const QString& parent, int number) {
    Iot_DeviceInfo c = Device(id, QStringLiteral("Camera"));
    c.parentIotId = parent;
    c.channelNumber = number;
    return c;
}

// Reads one level only and keeps its order, so nested channels need a second call on the children
// of their node.
QStringList Ids(const QVector<DeviceTree_t>& nodes) {
    QStringList ids;
    for (const DeviceTree_t& n : nodes) ids << n.iotId;
    return ids;
}

}  // namespace

// Qt Test calls initTestCase() once before the tests and cleanup() after each of them. Most tests
// work on local records; listIsIndependentOfTheModel() is the one that fills the IotModel
// singleton.
class TestDeviceTreeRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    // A failed QCOMPARE returns from its test at once, so clearing the singleton has to happen
    // here and not at the end of a test body.
    void cleanup() { IotModel::instance().ClearAll(); }

    void defaultRecord() {
        const DeviceTree_t node;
        QVERIFY(node.iotId.isEmpty());
        QVERIFY(node.categoryKey.isEmpty());
        QVERIFY(node.nickName.isEmpty());
        QVERIFY(node.modelName.isEmpty());
        QVERIFY(node.deviceNameTail.isEmpty());
        QCOMPARE(node.status, 1);
        QCOMPARE(node.owned, 1);
        QVERIFY(node.parentIotId.isEmpty());
        QCOMPARE(node.channelNumber, -1);
        QVERIFY(node.channelListed);
        QVERIFY(!node.noPermission);
        QVERIFY(node.children.isEmpty());
    }

    // The values compared below differ from the defaults of DeviceTree_t, for example status 3
    // against 1 and channelListed false against true. A field that ConvertDeviceTree() skipped
    // would keep its default and fail.
    void everyFieldIsCopied() {
        Iot_DeviceInfo src;
        src.iotId = "id-1";
        src.categoryKey = "Camera";
        src.productModel = "PM-9";
        src.modelName = "RV5K31D";
        src.deviceNameTail = "A1B2";
        src.deviceName = "DEV-A1B2";
        src.nickName = "Garden";
        src.status = 3;
        src.owned = 0;
        src.parentIotId = "nvr-7";
        src.channelNumber = 4;
        src.channelListed = false;
        src.noPermission = true;
        src.productKey = "pk-recorder";
        src.statusTime = 12345;

        DeviceTree_t node;
        ConvertDeviceTree(node, src);
        QCOMPARE(node.iotId, src.iotId);
        QCOMPARE(node.categoryKey, src.categoryKey);
        QCOMPARE(node.productModel, src.productModel);
        QCOMPARE(node.modelName, src.modelName);
        QCOMPARE(node.deviceNameTail, src.deviceNameTail);
        QCOMPARE(node.deviceName, src.deviceName);
        QCOMPARE(node.nickName, src.nickName);
        QCOMPARE(node.status, 3);
        QCOMPARE(node.owned, 0);
        QCOMPARE(node.parentIotId, src.parentIotId);
        QCOMPARE(node.channelNumber, 4);
        QCOMPARE(node.channelListed, false);
        QCOMPARE(node.noPermission, true);
        QVERIFY(node.children.isEmpty());
    }

    void recorderChannelsBecomeChildren() {
        Iot_DeviceInfo nvr = Device("nvr", "NVR");
        Iot_DeviceInfo c1 = Channel("c1", "nvr", 1);
        Iot_DeviceInfo c2 = Channel("c2", "nvr", 2);
        // Each flag is changed on a different channel, so mixed-up flags would show. Neither flag
        // removes a channel: c2 and c3 still appear among the children.
        c2.channelListed = false;
        Iot_DeviceInfo c3 = Channel("c3", "nvr", 3);
        c3.noPermission = true;
        c3.owned = 0;
        // The vector stores copies, so the changes to c2 and c3 must come before this line.
        nvr.children = {c1, c2, c3};

        const QVector<DeviceTree_t> list =
            ToDeviceTree({Device("cam", "Camera"), nvr, Device("shared", "Camera", 0, 3)});
        QCOMPARE(Ids(list), (QStringList{"cam", "nvr", "shared"}));
        const DeviceTree_t& recorder = list.at(1);
        QCOMPARE(Ids(recorder.children), (QStringList{"c1", "c2", "c3"}));
        QCOMPARE(recorder.children.at(0).channelNumber, 1);
        QCOMPARE(recorder.children.at(0).parentIotId, QString("nvr"));
        QVERIFY(recorder.children.at(0).channelListed);
        QVERIFY(!recorder.children.at(0).noPermission);
        QVERIFY(!recorder.children.at(1).channelListed);
        QVERIFY(recorder.children.at(2).noPermission);
        QCOMPARE(recorder.children.at(2).owned, 0);
        for (const DeviceTree_t& child : recorder.children) QVERIFY(child.children.isEmpty());
        QVERIFY(list.at(0).children.isEmpty());
        QCOMPARE(list.at(2).owned, 0);
        QCOMPARE(list.at(2).status, 3);
    }

    // Conversion appends to the target's children and does not replace them: "old" stays first and
    // "c1" follows. Converting into the same node twice would therefore list its channels twice.
    void existingChildrenAreKept() {
        DeviceTree_t target;
        DeviceTree_t earlier;
        earlier.iotId = "old";
        target.children << earlier;
        Iot_DeviceInfo nvr = Device("nvr", "NVR");
        nvr.children = {Channel("c1", "nvr", 1)};
        ConvertDeviceTree(target, nvr);
        QCOMPARE(Ids(target.children), (QStringList{"old", "c1"}));
    }

    void emptyListGivesEmptyVector() { QVERIFY(ToDeviceTree({}).isEmpty()); }

    void listIsIndependentOfTheModel() {
        Iot_DeviceInfo nvr = Device("nvr", "NVR");
        nvr.nickName = "Home";
        nvr.children = {Channel("c1", "nvr", 1)};
        IotModel::instance().SetDeviceList(QVector<Iot_DeviceInfo>{nvr});

        QVector<DeviceTree_t> list = ToDeviceTree(IotModel::instance().GetDeviceList());
        // QVector shares its data until one side is written. The writes below detach list and then
        // its children, while at() reads copy without detaching it.
        QVector<DeviceTree_t> copy = list;
        list[0].nickName = "Changed";
        list[0].children[0].status = 3;
        QCOMPARE(copy.at(0).nickName, QString("Home"));
        QCOMPARE(copy.at(0).children.at(0).status, 1);
        QCOMPARE(IotModel::instance().GetDeviceInfo("nvr").nickName, QString("Home"));
        QCOMPARE(IotModel::instance().GetDeviceInfo("c1").status, 1);

        // A second conversion shows that the device list held by the model, and not just its
        // lookup by id, still has the old values.
        const QVector<DeviceTree_t> next = ToDeviceTree(IotModel::instance().GetDeviceList());
        QCOMPARE(next.at(0).nickName, QString("Home"));
        QCOMPARE(next.at(0).children.at(0).status, 1);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, or the meta-object
// code is not defined.
KVS_TEST_MAIN(TestDeviceTreeRecords)
#include "tst_device_tree_records.moc"
