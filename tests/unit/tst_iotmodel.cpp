// The device model: records and their defaults, recorder channel grouping, the property-derived names
// and flags, lookups, permissions and runtime state, the device kinds and the clear operations.
#include "Common/IotModel.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "ProductKeys.h"
#include "TestSupport.h"

// Drives the shared IotModel singleton through Qt Test slots and compares what its lookups return
// with expected values. Some tests feed a flat list through load(), so the model does the
// grouping; others pass SetDeviceList a tree with parents and children already filled in.
// Properties, permissions and runtime state are stored separately by device id, so they can be set
// before or after the list. Because every test shares the one model, init() must empty it first.
// The metatype declaration lets data tables carry vectors of device records in a QVariant.
Q_DECLARE_METATYPE(Iot_DeviceInfo)

namespace {

// Sets just the five fields that tests vary and leaves the others at the record's defaults. No
// parent or channel number is set here, so a test that skips grouping has to fill those in itself.
Iot_DeviceInfo Device(const QString& id, const QString& category, const QString& name,
                      const QString& productKey = QString(), int owned = 1) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.categoryKey = category;
    d.deviceName = name;
    d.productKey = productKey;
    d.owned = owned;
    return d;
}

// Keeps list order and does not descend into children, so comparing the result checks both which
// records sit at one level and how they are sorted.
QStringList Ids(const QVector<Iot_DeviceInfo>& devices) {
    QStringList ids;
    for (const Iot_DeviceInfo& d : devices) ids << d.iotId;
    return ids;
}

// These must be keys that TestProductKeys::Install() puts in the lists. The recorder key makes a
// plain recorder, the dual key also a two-lens device, and the mcs key all three kinds at once.
const QString kRecorderKey = QStringLiteral("pk-recorder");
const QString kDualKey = QStringLiteral("pk-dual-lens");
const QString kMcsKey = QStringLiteral("pk-mcs");

}  // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data supplies the rows
// for the slot of the same name, and init() runs again before each row.
class TestIotModel : public QObject {
    Q_OBJECT
    IotModel& model() { return IotModel::instance(); }

    // Flat list of one refresh, then grouped.
    void load(const QVector<Iot_DeviceInfo>& flat) {
        // Clearing comes first because AppendDevice adds to whatever list is there. Grouping
        // happens in the SetDeviceList() call without arguments, so until then channels are still
        // top-level records.
        model().ClearDeviceList();
        for (const Iot_DeviceInfo& d : flat) model().AppendDevice(d);
        model().SetDeviceList();
    }

    // A recorder "ABCD" with channels 2 and 10, and a camera.
    void loadRecorder() {
        // Channel 10 is put before channel 2 on purpose: neither arrival order nor text order
        // ("10" before "2") gives the expected 2, 10, so only a numeric sort passes.
        load({Device("nvr", "NVR", "ABCD", kRecorderKey), Device("c10", "Camera", "ABCDIPC10"),
              Device("c2", "Camera", "ABCDIPC2"), Device("cam", "Camera", "EFGH")});
    }

private slots:
    // The kind checks read the installed product keys, so this has to succeed before any test
    // runs; a failure here makes Qt Test skip all the others.
    void initTestCase() { QVERIFY(TestProductKeys::Install()); }
    // Drops the devices, properties, permissions and runtime states left by the previous test or
    // row. Many tests expect defaults for ids such as "cam" that others write to.
    void init() { model().ClearAll(); }

    void recordDefaults() {
        // The defaults matter beyond construction, because lookups of an unknown id hand back a
        // record with these values, for example status 1 from GetDeviceInfo("nope").
        const Iot_DeviceInfo d;
        QVERIFY(d.iotId.isEmpty());
        QCOMPARE(d.status, 1);
        QCOMPARE(d.statusTime, qint64(0));
        QCOMPARE(d.owned, 1);
        // -1 means the record is not a recorder channel. It differs from 0, which a channel gets
        // when no number can be read from its name.
        QCOMPARE(d.channelNumber, -1);
        QVERIFY(d.channelListed);
        QVERIFY(!d.noPermission);
        QVERIFY(d.sdPlaybackSupported);
        QVERIFY(!d.propertiesReceived);
        QVERIFY(d.children.isEmpty());

        const Iot_Properties p;
        QCOMPARE(p.TimeZone, QString("+08:00"));
        QCOMPARE(p.DSTEnable, -1);
        QCOMPARE(p.DSTOffset, 60);
        QCOMPARE(p.RebootStatus, 1);
        QCOMPARE(p.SDPlayFirst, 1);
        QCOMPARE(p.SDPlayBackVersion, 3);
        QCOMPARE(p.ptzSupported, 1);
        QCOMPARE(p.SupportPTZ, 1);
        QCOMPARE(p.TimeZoneID, 86);
        QCOMPARE(p.MaxChannelNumber, 16);
        QVERIFY(!p.interComActive);
        QVERIFY(p.channels.isEmpty());

        const SharePermission_t s;
        // Video is the one permission granted by default. The same record is returned for an id
        // without a stored grant, so such a device reads as viewable with everything else denied.
        QCOMPARE(s.video_control, 1);
        for (int v :
             {s.cloud_storage, s.playback, s.voice, s.osd, s.shelter, s.dev_manage, s.nightVision, s.light})
            QCOMPARE(v, 0);

        const DeviceRuntimeState_t r;
        QCOMPARE(r.OneClickMasking, 0);
        QCOMPARE(r.PtzStatus, 0);
        QCOMPARE(r.PtzSpeed, 0);
        // -1 cannot be mistaken for a real count of 0 connections.
        QCOMPARE(r.RemainConnNum, -1);
    }

    void copiesAreIndependent() {
        Iot_DeviceInfo recorder = Device("nvr", "NVR", "ABCD");
        recorder.children = {Device("c1", "Camera", "ABCDIPC1")};
        Iot_DeviceInfo copy = recorder;
        // The non-const index makes the copy's vector detach from the shared data before the
        // write, so the original's child must keep its empty nickname.
        copy.children[0].nickName = "changed";
        QVERIFY(recorder.children[0].nickName.isEmpty());

        loadRecorder();
        QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        // Child 0 is "c2", since grouping sorts channel 2 ahead of 10. Editing the returned list
        // must not reach the model; changes have to go through its setters.
        list[0].children[0].nickName = "changed";
        QVERIFY(model().GetDeviceInfo("c2").nickName.isEmpty());
    }

    void groupsRecorderChannels() {
        loadRecorder();
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        // The two channels leave the top level and move under the recorder, while "EFGH" does not
        // match its name and stays a device of its own.
        QCOMPARE(Ids(list), QStringList({"nvr", "cam"}));
        QCOMPARE(Ids(list[0].children), QStringList({"c2", "c10"}));
        QCOMPARE(list[0].children[0].channelNumber, 2);
        QCOMPARE(list[0].children[1].channelNumber, 10);
        for (const Iot_DeviceInfo& c : list[0].children) QCOMPARE(c.parentIotId, QString("nvr"));
        QVERIFY(list[1].parentIotId.isEmpty());
        QCOMPARE(list[1].channelNumber, -1);

        // Lookup by id also reaches records nested under a recorder. A miss returns a default
        // record, so callers must test for an empty iotId; status is no help, being 1 in that case
        // too.
        const Iot_DeviceInfo channel = model().GetDeviceInfo("c10");
        QCOMPARE(channel.iotId, QString("c10"));
        QCOMPARE(channel.parentIotId, QString("nvr"));
        QVERIFY(model().GetDeviceInfo("nope").iotId.isEmpty());
        QCOMPARE(model().GetDeviceInfo("nope").status, 1);
    }

    void groupingRules_data() {
        QTest::addColumn<QVector<Iot_DeviceInfo>>("flat");
        QTest::addColumn<QStringList>("topLevel");
        QTest::addColumn<QStringList>("channels");  // of the first top-level record
        // "XYZIPC1" looks like a channel but no recorder claims it, so it vanishes from the list
        // altogether. "EFGH" has no "IPC" in its name and is kept.
        QTest::newRow("camera with IPC but no recorder is dropped")
            << QVector<Iot_DeviceInfo>{Device("x", "Camera", "XYZIPC1"), Device("cam", "Camera", "EFGH")}
            << QStringList{"cam"} << QStringList{};
        // An empty name is a prefix of any name, so both cameras are claimed. "CAM12" loses three
        // characters and gives 12, while "7" is too short to cut and gives 7, hence the order b,
        // a.
        QTest::newRow("empty recorder name takes every camera")
            << QVector<Iot_DeviceInfo>{Device("nvr", "NVR", ""), Device("a", "Camera", "CAM12"),
                                       Device("b", "Camera", "7"), Device("o", "Other", "OTHER")}
            << QStringList{"nvr", "o"} << QStringList{"b", "a"};
        // "ABCDXX1" begins with the recorder's name too, but its category is not Camera, so it
        // stays at the top level.
        QTest::newRow("only cameras become channels")
            << QVector<Iot_DeviceInfo>{Device("nvr", "NVR", "ABCD"), Device("o", "Other", "ABCDXX1"),
                                       Device("c", "Camera", "ABCDIPC1")}
            << QStringList{"nvr", "o"} << QStringList{"c"};
        // Both "AB" and "ABCD" begin the channel's name. The earlier record takes it although the
        // later one matches more of it, so list order affects the result.
        QTest::newRow("first recorder in list order wins")
            << QVector<Iot_DeviceInfo>{Device("r1", "NVR", "AB"), Device("r2", "NVR", "ABCD"),
                                       Device("c", "Camera", "ABCDIPC1")}
            << QStringList{"r1", "r2"} << QStringList{"c"};
        QTest::newRow("recorder with no channels")
            << QVector<Iot_DeviceInfo>{Device("nvr", "NVR", "ABCD"), Device("cam", "Camera", "EFGH")}
            << QStringList{"nvr", "cam"} << QStringList{};
        QTest::newRow("empty list") << QVector<Iot_DeviceInfo>{} << QStringList{} << QStringList{};
    }
    void groupingRules() {
        QFETCH(QVector<Iot_DeviceInfo>, flat);
        QFETCH(QStringList, topLevel);
        QFETCH(QStringList, channels);
        load(flat);
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        QCOMPARE(Ids(list), topLevel);
        // The empty-list row has no first record to index, so its channels column is not compared.
        if (!list.isEmpty()) QCOMPARE(Ids(list[0].children), channels);
    }

    void channelNumberFromName_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("recorder");
        QTest::addColumn<int>("number");
        // The digits are whatever follows the recorder's name and three more characters, counted
        // by length: "ABCDIPC12" has 9, minus 4 and 3 leaves the last 2, giving 12.
        QTest::newRow("two digits") << "ABCDIPC12"
                                    << "ABCD" << 12;
        QTest::newRow("one digit") << "ABCDIPC7"
                                   << "ABCD" << 7;
        // 7 - 4 - 3 leaves nothing to read, and the result is 0, the same as for text that is not
        // a number.
        QTest::newRow("name just three longer") << "ABCDIPC"
                                                << "ABCD" << 0;
        QTest::newRow("not a number") << "ABCDIPCx1"
                                      << "ABCD" << 0;
        // Here the length left over is negative (2 - 4 - 3 = -5), and then the whole name is read
        // as the number instead of none of it.
        QTest::newRow("shorter than the recorder: whole name") << "12"
                                                               << "ABCD" << 12;
        QTest::newRow("empty recorder name, short channel: whole name") << "42"
                                                                        << "" << 42;
        // With no recorder name just the three characters are skipped, so "AB123" loses "AB1" and
        // gives 23, not 123.
        QTest::newRow("empty recorder name: length minus three") << "AB123"
                                                                 << "" << 23;
    }
    void channelNumberFromName() {
        QFETCH(QString, channel);
        QFETCH(QString, recorder);
        QFETCH(int, number);
        QCOMPARE(IotModel::ChannelNumberFromName(channel, recorder), number);
    }

    void groupingAtScale() {
        // 1,000 records: 20 recorders with 40 channels each, and 200 cameras.
        QVector<Iot_DeviceInfo> flat;
        // The number is zero-filled to three digits and closed with X, as in "REC007X", so no
        // recorder name begins another and each channel has exactly one possible recorder.
        for (int r = 0; r < 20; ++r)
            flat << Device(QString("nvr%1").arg(r), "NVR", QString("REC%1X").arg(r, 3, 10, QChar('0')));
        // Channels arrive from 40 down to 1 and interleaved across the recorders, so the order
        // checked below can come only from sorting within each recorder.
        for (int c = 40; c >= 1; --c) {
            for (int r = 0; r < 20; ++r) {
                flat << Device(QString("ch%1-%2").arg(r).arg(c), "Camera",
                               QString("REC%1XIPC%2").arg(r, 3, 10, QChar('0')).arg(c));
            }
        }
        for (int i = 0; i < 200; ++i)
            flat << Device(QString("cam%1").arg(i), "Camera", QString("CAM%1").arg(i));
        QCOMPARE(flat.size(), 1020);
        load(flat);
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        // The 800 channels have moved under their recorders, leaving 20 recorders and 200 cameras
        // at the top level.
        QCOMPARE(list.size(), 220);
        for (int r = 0; r < 20; ++r) {
            QCOMPARE(list[r].children.size(), 40);
            for (int c = 0; c < 40; ++c) QCOMPARE(list[r].children[c].channelNumber, c + 1);
        }
        QCOMPARE(model().GetDeviceInfo("ch7-33").parentIotId, QString("nvr7"));
        QCOMPARE(model().GetDeviceInfo("ch7-33").channelNumber, 33);
        QCOMPARE(model().GetDeviceInfo("cam199").deviceName, QString("CAM199"));
    }

    void channelListedFollowsRecorderChannels() {
        loadRecorder();
        // Records start out as listed. This call compares each channel's number with the channels
        // in its recorder's properties, and with none stored both channels become unlisted.
        model().ApplyChannelList();
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        for (const Iot_DeviceInfo& c : list[0].children) QVERIFY(!c.channelListed);

        Iot_Properties p;
        ChannelInfo_t listed;
        listed.ChannelNumber = 10;
        p.channels = {listed};
        model().SetIotProperties("nvr", p);
        // The flag is worked out afresh on each call, so channel 10, unlisted a moment ago, is
        // listed again once the recorder reports it, while channel 2 stays unlisted.
        model().ApplyChannelList();
        QVERIFY(!model().GetDeviceInfo("c2").channelListed);
        QVERIFY(model().GetDeviceInfo("c10").channelListed);
    }

    void modelName_data() {
        QTest::addColumn<QString>("deviceType");
        QTest::addColumn<QString>("modelName");
        // The text is cut where a marker such as "V1" begins. A V with another digit does not
        // count, so the "V5" near the start of "RV5K31DV1.0" is kept.
        QTest::newRow("version suffix") << "RV5K31DV1.0"
                                        << "RV5K31D";
        QTest::newRow("begins with V1") << "V1RV5"
                                        << "";
        // The earliest marker decides: the cut falls at the hyphen, not at the later "V2", which
        // would have left "QX6-L".
        QTest::newRow("two markers") << "QX6-LV2"
                                     << "QX6";
        QTest::newRow("no marker") << "QX6"
                                   << "QX6";
        QTest::newRow("lower case not a marker") << "QX6v1"
                                                 << "QX6v1";
        QTest::newRow("empty") << ""
                               << "";
    }
    void modelName() {
        QFETCH(QString, deviceType);
        QFETCH(QString, modelName);
        QCOMPARE(IotModel::ModelNameFromType(deviceType), modelName);
    }

    void deviceNamesAndPlaybackFlag() {
        load({Device("nvr", "NVR", "NVRA1B2", kRecorderKey), Device("c1", "Camera", "NVRA1B2IPC1"),
              Device("cam", "Camera", "XY"), Device("v2", "Camera", "CAMV2")});
        Iot_Properties recorder;
        recorder.device_type = "RV5K31DV1.0";
        model().SetIotProperties("nvr", recorder);
        Iot_Properties v2;
        v2.sdPlayerV2 = 1;
        model().SetIotProperties("v2", v2);
        // The model name, name tail and playback flag are derived from the stored properties, so
        // the properties go in first and the derived fields are read after this call.
        model().ApplyDeviceProperties();

        const Iot_DeviceInfo nvr = model().GetDeviceInfo("nvr");
        QCOMPARE(nvr.modelName, QString("RV5K31D"));
        // The tail is the last four characters of the device name; a shorter name such as "XY" is
        // used whole.
        QCOMPARE(nvr.deviceNameTail, QString("A1B2"));
        QVERIFY(!nvr.sdPlaybackSupported);
        const Iot_DeviceInfo channel = model().GetDeviceInfo("c1");
        // A channel takes both names from its recorder. Its own name "NVRA1B2IPC1" would have
        // given the tail "IPC1".
        QCOMPARE(channel.modelName, QString("RV5K31D"));
        QCOMPARE(channel.deviceNameTail, QString("A1B2"));
        // Playback counts as supported for a channel without properties of its own, but not for
        // the recorder itself. A standalone camera needs sdPlayerV2, so "cam" loses the default
        // true.
        QVERIFY(channel.sdPlaybackSupported);
        QCOMPARE(model().GetDeviceInfo("cam").deviceNameTail, QString("XY"));
        QVERIFY(!model().GetDeviceInfo("cam").sdPlaybackSupported);
        QVERIFY(model().GetDeviceInfo("v2").sdPlaybackSupported);

        // Entries with defaults now exist for every device and channel.
        model().SetCloudStorageStatus("c1", 2, "X", 99);
        QCOMPARE(model().GetIotProperties("c1").cloudServiceStatus, 2);
    }

    void cloudStorageNeedsStoredProperties() {
        // With no stored record for the id the call is dropped and creates nothing, so cloud
        // status has to be set after the properties.
        model().SetCloudStorageStatus("cam", 1, "code", 1234);
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
        Iot_Properties p;
        p.interComActive = true;
        model().SetIotProperties("cam", p);
        model().SetCloudStorageStatus("cam", 1, "code", 1234);
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 1);
        QCOMPARE(model().GetIotProperties("cam").cloudRemainTime, qint64(1234));
        QVERIFY(model().GetIotProperties("cam").interComActive);
        // A whole record replaces the stored one, the cloud-storage fields included.
        model().SetIotProperties("cam", Iot_Properties());
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
    }

    void updateKeepsOtherFields() {
        Iot_Properties p;
        p.interComActive = true;
        p.cloudServiceStatus = 3;
        model().SetIotProperties("cam", p);
        // The callback edits the stored record in place of a full replacement. SetIotProperties
        // with a new record would have reset interComActive and cloudServiceStatus.
        model().UpdateIotProperties("cam", [](Iot_Properties& q) { q.RebootStatus = 0; });
        const Iot_Properties stored = model().GetIotProperties("cam");
        QCOMPARE(stored.RebootStatus, 0);
        QVERIFY(stored.interComActive);
        QCOMPARE(stored.cloudServiceStatus, 3);
        // Without a stored record the update starts from the defaults.
        model().UpdateIotProperties("other", [](Iot_Properties& q) { q.StorageStatus = 4; });
        QCOMPARE(model().GetIotProperties("other").StorageStatus, 4);
        QCOMPARE(model().GetIotProperties("other").TimeZone, QString("+08:00"));
    }

    void propertiesReceivedOnlyTopLevel() {
        loadRecorder();
        // A channel under a recorder is not marked, and neither is its recorder on its behalf; an
        // unknown id is ignored.
        model().SetPropertiesReceived("c2");
        model().SetPropertiesReceived("nope");
        model().SetPropertiesReceived("cam");
        QVERIFY(!model().GetDeviceInfo("c2").propertiesReceived);
        QVERIFY(model().GetDeviceInfo("cam").propertiesReceived);
        QVERIFY(!model().GetDeviceInfo("nvr").propertiesReceived);

        // Before grouping a channel is still top-level and is marked.
        model().ClearDeviceList();
        // Appended without the grouping call, so the record stays at the top level and can be
        // found and marked there.
        model().AppendDevice(Device("c2", "Camera", "ABCDIPC2"));
        model().SetPropertiesReceived("c2");
        QVERIFY(model().GetDeviceInfo("c2").propertiesReceived);
    }

    void statusOfEveryRecordWithTheId() {
        // The same id as a camera of its own and as a channel of a recorder.
        Iot_DeviceInfo recorder = Device("nvr", "NVR", "ABCD");
        Iot_DeviceInfo channel = Device("dup", "Camera", "ABCDIPC1");
        channel.parentIotId = "nvr";
        recorder.children = {channel};
        // The hand-built tree keeps both "dup" records, which lets the test see that a status
        // change does not stop at the first match.
        model().SetDeviceList({recorder, Device("dup", "Camera", "DUP")});
        // The time is far beyond what 32 bits can hold, so it also checks that statusTime keeps
        // its full 64-bit value.
        model().SetDeviceStatus("dup", 3, 1700000000000);
        const QVector<Iot_DeviceInfo> list = model().GetDeviceList();
        QCOMPARE(list[0].children[0].status, 3);
        QCOMPARE(list[1].status, 3);
        QCOMPARE(list[1].statusTime, qint64(1700000000000));
        QCOMPARE(list[0].status, 1);
        model().SetDeviceStatus("nope", 3, 5);
        QCOMPARE(model().GetDeviceInfo("nvr").statusTime, qint64(0));
    }

    void channelHideState() {
        loadRecorder();
        // No answer yet: every channel is hidden.
        QVERIFY(model().GetDeviceInfo("c2").noPermission);
        QVERIFY(model().GetDeviceInfo("c10").noPermission);
        // Hiding is stored by recorder id and channel number. Once the recorder is marked as
        // answered, a channel that was not named as hidden, here 10, becomes visible.
        model().SetChannelHideState("nvr", 2, true);
        model().SetChannelHideAnswered("nvr");
        QVERIFY(model().GetDeviceInfo("c2").noPermission);
        QVERIFY(!model().GetDeviceInfo("c10").noPermission);
        // After the answer a single change shows in the current list at once, without another
        // load.
        model().SetChannelHideState("nvr", 2, false);
        QVERIFY(!model().GetDeviceInfo("c2").noPermission);
        model().SetChannelHideState("c10", 10, true);  // not a recorder id
        QVERIFY(!model().GetDeviceInfo("c10").noPermission);
        // The answer holds for the next list.
        model().SetChannelHideState("nvr", 10, true);
        // Loading builds new records, and the stored answer is applied to them: channel 2 was
        // shown again and 10 hidden before the reload, so that is what the new list must show.
        loadRecorder();
        QVERIFY(!model().GetDeviceInfo("c2").noPermission);
        QVERIFY(model().GetDeviceInfo("c10").noPermission);
    }

    void parentLookups() {
        loadRecorder();
        SharePermission_t recorderGrant;
        recorderGrant.playback = 1;
        model().SetSharePermission("nvr", recorderGrant);
        Iot_Properties recorderProps;
        recorderProps.TimeZone = "-05:00";
        model().SetIotProperties("nvr", recorderProps);

        // True reads the recorder's record for a channel; false reads the channel's own, which
        // does not exist here and so gives the defaults.
        QCOMPARE(model().GetSharePermissionOrParent("c2", true).playback, 1);
        QCOMPARE(model().GetSharePermissionOrParent("c2", false).playback, 0);
        QCOMPARE(model().GetSharePermissionOrParent("c2", false).video_control, 1);
        QCOMPARE(model().GetIotPropertiesOrParent("c2", true).TimeZone, QString("-05:00"));
        QCOMPARE(model().GetIotPropertiesOrParent("c2", false).TimeZone, QString("+08:00"));
        // "cam" has no parent, so asking for the parent falls back to its own record, again the
        // defaults.
        QCOMPARE(model().GetIotPropertiesOrParent("cam", true).TimeZone, QString("+08:00"));
        QCOMPARE(model().GetSharePermission("unknown").video_control, 1);
    }

    void runtimeState() {
        QCOMPARE(model().GetRuntimeState("cam").RemainConnNum, -1);
        QCOMPARE(model().GetOneClickMasking("cam"), 0);
        QCOMPARE(model().GetPtzSpeed("cam"), 0);
        // Each setter touches one field of the device's single state record, so four calls in a
        // row must add up and not overwrite one another.
        model().SetOneClickMasking("cam", 1);
        model().SetPtzStatus("cam", 4);
        model().SetPtzSpeed("cam", 2);
        model().SetRemainConnNum("cam", 3);
        const DeviceRuntimeState_t s = model().GetRuntimeState("cam");
        QCOMPARE(s.OneClickMasking, 1);
        QCOMPARE(s.PtzStatus, 4);
        QCOMPARE(s.PtzSpeed, 2);
        QCOMPARE(s.RemainConnNum, 3);
        QCOMPARE(model().GetOneClickMasking("cam"), 1);
        QCOMPARE(model().GetPtzSpeed("cam"), 2);
        // A state created by a single setter keeps the other defaults.
        model().SetPtzSpeed("other", 1);
        QCOMPARE(model().GetRuntimeState("other").RemainConnNum, -1);
    }

    void deviceKinds() {
        // These sizes belong to the keys installed for the tests and change with them.
        QCOMPARE(IotModel::RecorderProductKeys().size(), 36);
        QCOMPARE(IotModel::MultiChannelProductKeys().size(), 16);
        QCOMPARE(IotModel::McsProductKeys().size(), 2);
        // The lists are nested: each mcs key is also a multi-channel key, and each multi-channel
        // key is also a recorder key. A device can therefore be of several kinds, and IsNvr alone
        // does not mean a plain recorder.
        QVERIFY(IotModel::RecorderProductKeys().contains(IotModel::MultiChannelProductKeys()));
        QVERIFY(IotModel::MultiChannelProductKeys().contains(IotModel::McsProductKeys()));

        model().SetDeviceList({Device("nvr", "NVR", "N", kRecorderKey), Device("dual", "NVR", "D", kDualKey),
                               Device("mcs", "NVR", "M", kMcsKey),
                               Device("cam", "Camera", "C", "pk-camera")});
        QVERIFY(model().IsNvr("nvr") && !model().IsQX6("nvr") && !model().IsMcs("nvr"));
        QVERIFY(model().IsNvr("dual") && model().IsQX6("dual") && !model().IsMcs("dual"));
        QVERIFY(model().IsNvr("mcs") && model().IsQX6("mcs") && model().IsMcs("mcs"));
        QVERIFY(!model().IsNvr("cam") && !model().IsQX6("cam") && !model().IsMcs("cam"));
        QVERIFY(!model().IsNvr("unknown"));
    }

    // A deployment classifies its own devices by the lists of its installation settings; a missing or
    // malformed list makes no device of that kind alone, and is reported once.
    void deviceKindsFollowTheInstallationSettings_data() {
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<QString>("kinds");  // of "r", "d", "m", "cam": nvr|qx6|mcs as 0/1
        QTest::addColumn<int>("reports");
        // Each key is written in just one list, yet "m" gives 111 and "d" gives 110, because the
        // model adds the narrower lists to the wider ones.
        QTest::newRow("own keys") << QByteArray(R"("recorder_product_keys": ["r"], )"
                                                R"("multi_channel_product_keys": ["d"], )"
                                                R"("mcs_product_keys": ["m"])")
                                  << "100 110 111 000" << 0;
        // Only "r" loses its kind; "d" and "m" still count as recorders through their own lists.
        QTest::newRow("recorder list missing")
            << QByteArray(R"("multi_channel_product_keys": ["d"], "mcs_product_keys": ["m"])")
            << "000 110 111 000" << 1;
        QTest::newRow("two-lens list not a list")
            << QByteArray(R"("recorder_product_keys": ["r"], "multi_channel_product_keys": "d", )"
                          R"("mcs_product_keys": ["m"])")
            << "100 000 111 000" << 1;
        // One bad element voids the whole list, so the valid "m" next to the 7 is lost as well.
        QTest::newRow("mcs list with a number")
            << QByteArray(R"("recorder_product_keys": ["r"], "multi_channel_product_keys": ["d"], )"
                          R"("mcs_product_keys": ["m", 7])")
            << "100 110 000 000" << 1;
        // An empty key voids the recorder list and is the one report. An empty mcs list is valid:
        // it makes no device of that kind and reports nothing.
        QTest::newRow("empty key") << QByteArray(R"("recorder_product_keys": ["r", ""], )"
                                                 R"("multi_channel_product_keys": ["d"], )"
                                                 R"("mcs_product_keys": [])")
                                   << "000 110 000 000" << 1;
        QTest::newRow("none") << QByteArray() << "000 000 000 000" << 3;
    }
    void deviceKindsFollowTheInstallationSettings() {
        QFETCH(QByteArray, lists);
        QFETCH(QString, kinds);
        QFETCH(int, reports);
        // Capturing has to start before the settings are loaded, since the reports are expected by
        // the time loading returns and before any kind is asked for.
        ErrorCapture errors;
        QVERIFY(InstallSettings::instance().LoadFromJson("{" + lists + "}"));
        QCOMPARE(errors.lines().filter("product keys").size(), reports);
        // "cam" has a key from the suite's usual lists that no row contains, so its 000 shows that
        // loading replaces the old lists and does not merge with them.
        model().SetDeviceList({Device("r", "NVR", "R", "r"), Device("d", "NVR", "D", "d"),
                               Device("m", "NVR", "M", "m"), Device("cam", "Camera", "C", "pk-recorder")});
        QStringList seen;
        for (const char* id : {"r", "d", "m", "cam"}) {
            seen << QStringLiteral("%1%2%3").arg(int(model().IsNvr(id))).arg(int(model().IsQX6(id)))
                        .arg(int(model().IsMcs(id)));
        }
        // Asking again reports nothing more.
        model().IsNvr("r");
        QCOMPARE(errors.lines().filter("product keys").size(), reports);
        // A failed QCOMPARE leaves the function at once, so the usual keys go back before the
        // kinds are compared; later tests depend on them.
        QVERIFY(TestProductKeys::Install());
        QCOMPARE(seen.join(' '), kinds);
    }

    void twoLensList() {
        // Two-lens channels carry the two-lens product key under a parent.
        auto lens = [](const QString& id, const QString& name) {
            return Device(id, "Camera", name, kDualKey);
        };
        model().SetDeviceList({});
        // Only a parent with exactly two channels counts as a pair. With one or three, the result
        // is just the id asked for.
        for (int channels : {1, 2, 3}) {
            Iot_DeviceInfo parent = Device("p", "NVR", "P", kDualKey);
            for (int c = 1; c <= channels; ++c) {
                Iot_DeviceInfo ch = lens(QString("l%1").arg(c), QString("PIPC%1").arg(c));
                ch.parentIotId = "p";
                ch.channelNumber = c;
                parent.children << ch;
            }
            model().SetDeviceList({parent, Device("cam", "Camera", "C")});
            const QStringList expected = channels == 2 ? QStringList{"l1", "l2"} : QStringList{"l1"};
            QCOMPARE(model().GetQX6List("l1"), expected);
        }
        // A device without a parent, and even an unknown id, comes back as a list of itself, so
        // the result is not empty for these.
        QCOMPARE(model().GetQX6List("cam"), QStringList{"cam"});
        QCOMPARE(model().GetQX6List("unknown"), QStringList{"unknown"});
    }

    void channelShowNames() {
        Iot_DeviceInfo recorder = Device("nvr", "NVR", "ABCD", kRecorderKey);
        recorder.modelName = "RV5K31D";
        recorder.deviceNameTail = "A1B2";
        // The tree goes straight into SetDeviceList, so the parent, the number and the two names
        // that grouping and ApplyDeviceProperties would fill in are set by hand.
        auto channel = [&](const QString& id, int n) {
            Iot_DeviceInfo c = Device(id, "Camera", "ABCDIPC" + QString::number(n));
            c.parentIotId = "nvr";
            c.channelNumber = n;
            c.modelName = recorder.modelName;
            c.deviceNameTail = recorder.deviceNameTail;
            return c;
        };
        Iot_DeviceInfo plain = channel("c3", 3);
        Iot_DeviceInfo named = channel("c4", 4);
        named.nickName = "Gate";
        Iot_DeviceInfo hidden = channel("c5", 5);
        hidden.noPermission = true;
        Iot_DeviceInfo unlisted = channel("c6", 6);
        // Both conditions are set, so the name expected below shows that being unlisted takes
        // precedence over missing permission.
        unlisted.noPermission = true;
        unlisted.channelListed = false;
        recorder.children = {plain, named, hidden, unlisted};

        Iot_DeviceInfo lensParent = Device("qx", "NVR", "QX", kDualKey);
        lensParent.nickName = "Yard";
        for (int n : {1, 2, 7}) {
            // The name has no digit, so the lens can be told apart only by channelNumber.
            Iot_DeviceInfo lens = Device(QString("qx%1").arg(n), "Camera", "QXIPC", kDualKey);
            lens.parentIotId = "qx";
            lens.channelNumber = n;
            lensParent.children << lens;
        }
        Iot_DeviceInfo camera = Device("cam", "Camera", "CAM");
        camera.modelName = "QX6";
        camera.deviceNameTail = "9Z9Z";
        model().SetDeviceList({recorder, lensParent, camera});

        // Expected texts go through Tr() as well, so the comparison does not depend on the
        // language in use.
        const QString ch = Tr("Channel");
        QCOMPARE(model().GetChannelShowName("c3"), ch + "3-RV5K31D-A1B2-IPC3");
        // A nickname replaces the model, tail and IPC parts, but the channel prefix stays.
        QCOMPARE(model().GetChannelShowName("c4"), ch + "4-Gate");
        QCOMPARE(model().GetChannelShowName("c5"), ch + "5-" + Tr("No Permission"));
        QCOMPARE(model().GetChannelShowName("c6"), ch + "6-" + Tr("No Device2"));
        QCOMPARE(model().GetChannelShowName("cam"), QString("QX6-9Z9Z"));
        // An unknown id has an empty model and tail, leaving just the hyphen between them.
        QCOMPARE(model().GetChannelShowName("unknown"), QString("-"));
        // Two-lens channels use the parent's nickname, with number 1 as the PT lens and 2 as the
        // fixed one.
        QCOMPARE(model().GetChannelShowName("qx1"), "Yard-" + Tr("PT Lens"));
        QCOMPARE(model().GetChannelShowName("qx2"), "Yard-" + Tr("Fixed Lens"));
        ErrorCapture errors;
        // Number 7 is neither lens, so the name falls back to "IPC7" and the error is logged; the
        // capture must exist before this call.
        QCOMPARE(model().GetChannelShowName("qx7"), QString("Yard-IPC7"));
        QVERIFY(errors.lines().contains("QX6 nChannelNum is wrong:7"));
    }

    void timeZones_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("default") << "+08:00" << 28800;
        // The sign covers the minutes too: -(3 * 3600 + 30 * 60) = -12600, not -9000.
        QTest::newRow("negative half hour") << "-03:30" << -12600;
        QTest::newRow("negative") << "-05:00" << -18000;
        QTest::newRow("quarter") << "+05:45" << 20700;
        QTest::newRow("empty") << "" << 0;
        // Unreadable minutes count as 0 and the hours still apply, 2 * 3600 = 7200.
        QTest::newRow("minutes not a number") << "+02:xx" << 7200;
    }
    void timeZones() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        model().SetDeviceList({Device("cam", "Camera", "C")});
        Iot_Properties p;
        p.TimeZone = text;
        model().SetIotProperties("cam", p);
        QCOMPARE(IotModel::UtcOffsetSeconds(text), offset);
        const QTimeZone zone = model().GetDeviceTimeZone("cam");
        QVERIFY(zone.isValid());
        QCOMPARE(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()), offset);
    }

    void timeZoneOfFamilyChannelUsesParent() {
        Iot_DeviceInfo parent = Device("qx", "NVR", "QX", kDualKey);
        // Both children have the same parent, and only the product key differs. The two-lens key
        // makes "qx1" follow the parent's -01:00, while "c1" keeps its own default of +08:00.
        Iot_DeviceInfo lens = Device("qx1", "Camera", "QXIPC1", kDualKey);
        lens.parentIotId = "qx";
        Iot_DeviceInfo channel = Device("c1", "Camera", "QXIPC2", "pk-camera");
        channel.parentIotId = "qx";
        parent.children = {lens, channel};
        model().SetDeviceList({parent});
        Iot_Properties p;
        p.TimeZone = "-01:00";
        model().SetIotProperties("qx", p);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(model().GetDeviceTimeZone("qx1").offsetFromUtc(now), -3600);
        QCOMPARE(model().GetDeviceTimeZone("c1").offsetFromUtc(now), 28800);  // own (default) properties
        QCOMPARE(model().GetDeviceTimeZone("unknown").offsetFromUtc(now), 28800);
    }

    void sdPlayFirst() {
        Iot_DeviceInfo recorder = Device("nvr", "NVR", "N", kRecorderKey);
        model().SetDeviceList({recorder, Device("cam", "Camera", "C"), Device("cam0", "Camera", "D")});
        Iot_Properties off;
        off.SDPlayFirst = 0;
        model().SetIotProperties("cam0", off);
        // A recorder is never SD-first, although its SDPlayFirst default is 1. Other devices
        // follow the field, so "cam" and the unknown id give true and "cam0" false.
        QVERIFY(!model().IsSDPlayFirst("nvr"));
        QVERIFY(model().IsSDPlayFirst("cam"));
        QVERIFY(!model().IsSDPlayFirst("cam0"));
        QVERIFY(model().IsSDPlayFirst("unknown"));
    }

    void specialModels() {
        Iot_DeviceInfo recorder = Device("nvr", "NVR", "N");
        Iot_DeviceInfo channel = Device("c1", "Camera", "NIPC1");
        channel.parentIotId = "nvr";
        recorder.children = {channel};
        model().SetDeviceList({recorder, Device("cam", "Camera", "C"), Device("osd", "Camera", "O")});
        Iot_Properties special;
        special.device_type = "XQX8GV1";
        model().SetIotProperties("nvr", special);
        Iot_Properties osd;
        osd.ChannelOSDName = "RV5P321DG";
        model().SetIotProperties("osd", osd);
        // Neither "c1" nor "cam" has properties of its own; the different answers come from the
        // parent's record alone.
        QVERIFY(model().JudgeSpeacailType("c1"));  // the parent's model
        QVERIFY(model().JudgeSpeacailType("nvr"));
        QVERIFY(model().JudgeSpeacailType("osd"));  // no model text: the overlay name
        QVERIFY(!model().JudgeSpeacailType("cam"));
        QVERIFY(!model().JudgeSpeacailType("unknown"));
    }

    void clearDeviceListKeepsTheRest() {
        loadRecorder();
        model().SetIotProperties("cam", Iot_Properties());
        model().SetSharePermission("cam", SharePermission_t());
        model().SetRemainConnNum("cam", 2);
        model().ClearDeviceList();
        QVERIFY(model().GetDeviceList().isEmpty());
        QVERIFY(model().GetDeviceInfo("c2").iotId.isEmpty());
        // The getter returns defaults for a missing entry as well, so a read could not tell the
        // two apart. A cloud status that sticks proves the entry survived.
        model().SetCloudStorageStatus("cam", 5, "", 0);  // the properties entry is still there
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 5);
        QCOMPARE(model().GetRuntimeState("cam").RemainConnNum, 2);
    }

    void clearAllForgetsTheAccount() {
        loadRecorder();
        // Every value set here differs from its default, so a record that ClearAll() left behind
        // would show up in the checks below.
        Iot_Properties p;
        p.device_type = "QX6";
        model().SetIotProperties("cam", p);
        SharePermission_t grant;
        grant.voice = 1;
        model().SetSharePermission("cam", grant);
        model().SetRemainConnNum("cam", 2);
        model().ClearAll();
        QVERIFY(model().GetDeviceList().isEmpty());
        QVERIFY(model().GetDeviceInfo("cam").iotId.isEmpty());
        QVERIFY(model().GetIotProperties("cam").device_type.isEmpty());
        QCOMPARE(model().GetSharePermission("cam").voice, 0);
        QCOMPARE(model().GetRuntimeState("cam").RemainConnNum, -1);
        model().SetCloudStorageStatus("cam", 5, "", 0);  // no entry left to write into
        QCOMPARE(model().GetIotProperties("cam").cloudServiceStatus, 0);
    }
};

// The .moc include after this line supplies the meta-object code Qt needs for a Q_OBJECT class
// defined in a .cpp file.
KVS_TEST_MAIN(TestIotModel)
#include "tst_iotmodel.moc"
