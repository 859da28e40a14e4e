// Device-tree panel: rows built from the list (kinds, hidden and deviceless channels, names, the
// device-management filter), the empty page, marks, online changes, search, folding, the refresh guard,
// the drag and double-click signals, and screenshots in both languages.
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTranslator>
#include <QTreeWidget>

#include "Common/Constants.h"
#include "Common/IotModel.h"
#include "Common/Translate.h"
#include "LogCapture.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeEmpty.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_Equipment.h"
#include "UI/MainWindow/DeviceTree/UI_EquipmentLineEdit.h"

namespace {

// The defaults describe an online camera owned by the account: status 1 is online, 3 is offline,
// and owned 0 marks a shared device.
DeviceTree_t Node(const QString& id, const QString& nick, const QString& category = "Camera", int status = 1,
                  int owned = 1) {
    DeviceTree_t n;
    n.iotId = id;
    n.nickName = nick;
    n.categoryKey = category;
    n.status = status;
    n.owned = owned;
    return n;
}

// Built on Node, so a channel starts as an online, owned camera. Tests change only the field they
// are about.
DeviceTree_t ChannelNode(const QString& id, const QString& parent, int number, const QString& nick = {}) {
    DeviceTree_t c = Node(id, nick);
    c.parentIotId = parent;
    c.channelNumber = number;
    return c;
}

// A camera, a shared offline camera, a recorder with four channels (one hidden, one without device, one
// nameless) and a recorder whose only channel is hidden.
QVector<DeviceTree_t> SampleList() {
    // The four channels differ in one respect each: c1 is plain, c2 is offline and has no
    // nickname, c3 is hidden, c4 has no device. c4 keeps status 1, which is why it still counts as
    // online in the drag lists.
    DeviceTree_t nvr = Node("nvr", "Warehouse", "NVR");
    nvr.modelName = "RV5K31D";
    nvr.deviceNameTail = "A1B2";
    DeviceTree_t c1 = ChannelNode("c1", "nvr", 1, "Gate");
    DeviceTree_t c2 = ChannelNode("c2", "nvr", 2);
    c2.modelName = "RV5K31D";
    c2.deviceNameTail = "A1B2";
    c2.status = 3;
    DeviceTree_t c3 = ChannelNode("c3", "nvr", 3, "Secret");
    c3.noPermission = true;
    DeviceTree_t c4 = ChannelNode("c4", "nvr", 4, "Dock");
    c4.channelListed = false;
    nvr.children = {c1, c2, c3, c4};

    // Its one child is in the data but gets no row, so this recorder must behave like a device
    // without channels.
    DeviceTree_t closed = Node("nvr2", "Closed", "NVR");
    DeviceTree_t hidden = ChannelNode("h1", "nvr2", 1, "Hidden");
    hidden.noPermission = true;
    closed.children = {hidden};

    // Without a nickname the shown name is built from the model and the tail: QX6 and 9Z9Z give
    // QX6-9Z9Z.
    DeviceTree_t nameless = Node("cam3", QString());
    nameless.modelName = "QX6";
    nameless.deviceNameTail = "9Z9Z";

    // The order matters: tests compare rows in this order and reach the recorder as list[2].
    return {Node("cam1", "Cam1"), Node("porch", "Porch", "Camera", 3, 0), nvr, closed, nameless};
}

}  // namespace

// Most cases build a fresh panel, feed it SampleList() through UpdateDeviceTree and look at the
// rows through the static helpers. The translators and the device list in IotModel are shared by
// all cases, so they are set up once and the language is reset before each one.
class TestDeviceTree : public QObject {
    Q_OBJECT

    QTranslator m_english;
    QTranslator m_chinese;

    // Looked up by object name, so renaming the widget in the form breaks the tests.
    static QTreeWidget* Tree(UI_Equipment& panel) { return panel.findChild<QTreeWidget*>("treeWidget"); }
    // Null when the item has no row widget, which happens after a permission change. The walking
    // helpers rely on this to tell empty items apart.
    static UI_DeviceTreeLabel* Row(UI_Equipment& panel, QTreeWidgetItem* item) {
        return qobject_cast<UI_DeviceTreeLabel*>(Tree(panel)->itemWidget(item, 0));
    }
    // Checks each top-level row before its channels and returns the first match, so of two rows
    // with the same id only the upper one is found. Items without a widget are skipped, and an
    // unknown id gives null.
    static QTreeWidgetItem* ItemOf(UI_Equipment& panel, const QString& id) {
        QTreeWidget* tree = Tree(panel);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            UI_DeviceTreeLabel* row = Row(panel, top);
            if (row && row->GetsIotId() == id) return top;
            for (int c = 0; c < top->childCount(); ++c) {
                row = Row(panel, top->child(c));
                if (row && row->GetsIotId() == id) return top->child(c);
            }
        }
        return nullptr;
    }
    static UI_DeviceTreeLabel* RowOf(UI_Equipment& panel, const QString& id) {
        QTreeWidgetItem* item = ItemOf(panel, id);
        return item ? Row(panel, item) : nullptr;
    }
    static QStringList TopIds(UI_Equipment& panel) {
        QStringList ids;
        QTreeWidget* tree = Tree(panel);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            UI_DeviceTreeLabel* row = Row(panel, tree->topLevelItem(i));
            ids << (row ? row->GetsIotId() : QString("<none>"));
        }
        return ids;
    }
    // An id without a row gives an empty list, the same result as a recorder without channel rows.
    static QStringList ChildIds(UI_Equipment& panel, const QString& id) {
        QStringList ids;
        QTreeWidgetItem* top = ItemOf(panel, id);
        for (int c = 0; top && c < top->childCount(); ++c) ids << Row(panel, top->child(c))->GetsIotId();
        return ids;
    }
    // Reads each item's own hidden flag, not what is on screen, so the channels of a folded
    // recorder are listed too. A fresh sample tree therefore gives eight ids although nvr is
    // folded.
    static QStringList VisibleIds(UI_Equipment& panel) {
        QStringList ids;
        QTreeWidget* tree = Tree(panel);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            if (!top->isHidden()) ids << Row(panel, top)->GetsIotId();
            for (int c = 0; c < top->childCount(); ++c)
                if (!top->child(c)->isHidden()) ids << Row(panel, top->child(c))->GetsIotId();
        }
        return ids;
    }
    // Marks are kept by the row widgets, since the tree's own selection is switched off. Ids come
    // in tree order, a recorder before its channels.
    static QStringList MarkedIds(UI_Equipment& panel) {
        QStringList ids;
        QTreeWidget* tree = Tree(panel);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            UI_DeviceTreeLabel* row = Row(panel, top);
            if (row && row->IsSelected()) ids << row->GetsIotId();
            for (int c = 0; c < top->childCount(); ++c) {
                row = Row(panel, top->child(c));
                if (row && row->IsSelected()) ids << row->GetsIotId();
            }
        }
        return ids;
    }
    // Sends a release without a press, which is enough to make a row report a drag.
    static void Release(QWidget* row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(row, button, Qt::NoModifier, QPoint(4, 4));
    }
    // Sends the double-click event alone, without the presses and releases that QTest::mouseDClick
    // adds. sendEvent is synchronous, so the effect can be checked on return.
    static void DoubleClick(QWidget* row) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(4, 4), row->mapToGlobal(QPoint(4, 4)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &dbl);
    }
    // mkpath also succeeds when the directory already exists, so repeated runs overwrite the same
    // pictures.
    static QString ScreenshotDir() {
        const QString dir = QStringLiteral(KVS_BINARY_DIR "/screenshots/");
        QDir().mkpath(dir);
        return dir;
    }

    // Both translators are removed first so that just one is active afterwards. Removing one that
    // is not installed does nothing.
    void UseLanguage(const QString& lang) {
        QCoreApplication::removeTranslator(&m_english);
        QCoreApplication::removeTranslator(&m_chinese);
        QCoreApplication::installTranslator(lang == "zh" ? &m_chinese : &m_english);
    }

private slots:
    void initTestCase() {
        QVERIFY(TestProductKeys::Install());
        QVERIFY(m_english.load(TRANSLATION_EN_US));
        QVERIFY(m_chinese.load(TRANSLATION_ZH_CN));
        UseLanguage("en");
        // A tree node carries neither the product key nor the parent's name, yet the lens rows of
        // channelNames expect "Yard" in the result. That part comes from this list, which
        // GetChannelShowName can reach only through the shared model.
        Iot_DeviceInfo lensParent;
        lensParent.iotId = "dual";
        lensParent.nickName = "Yard";
        lensParent.categoryKey = "NVR";
        lensParent.productKey = "pk-dual-lens";
        // Lenses 1 and 2 have names of their own. The third is there to reach the fallback name
        // and its error line.
        for (int n : {1, 2, 3}) {
            Iot_DeviceInfo lens;
            lens.iotId = QString("lens%1").arg(n);
            lens.categoryKey = "Camera";
            lens.productKey = "pk-dual-lens";
            lens.parentIotId = "dual";
            lens.channelNumber = n;
            lensParent.children << lens;
        }
        IotModel::instance().SetDeviceList(QVector<Iot_DeviceInfo>{lensParent});
    }
    // Runs before every test and data row, so a case that switched to Chinese cannot affect the
    // next one, even if it failed.
    void init() { UseLanguage("en"); }

    // ---- construction ----

    void formAndTitle() {
        UI_Equipment panel;
        QCOMPARE(panel.findChild<QLabel*>("label_Title")->text(), QString("My Devices"));
        QPushButton* refresh = panel.findChild<QPushButton*>("pushButton_Refresh");
        QVERIFY(refresh && refresh->text().isEmpty() && !refresh->icon().isNull());
        QVERIFY(panel.findChild<UI_EquipmentLineEdit*>("lineEdit"));
        QTreeWidget* tree = Tree(panel);
        QVERIFY(tree->isHeaderHidden());
        // Highlighting is done by the row marks, so the tree must not add a selection of its own.
        QCOMPARE(tree->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(panel.CurrentDisplay(), DisplayWidget_Live);
        // The panel is not shown here, so isVisible() would be false for every child.
        // isVisibleTo() tells whether the page would appear with the panel.
        QVERIFY(!panel.findChild<UI_DeviceTreeEmpty*>()->isVisibleTo(&panel));
    }

    // ---- rows ----

    void rowsPerKindAndState() {
        UI_Equipment panel;
        Tree(panel)->header()->setStretchLastSection(false);  // report the width the panel asks for
        panel.resize(600, 600);                               // wide enough for every row
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.UpdateDeviceTree(SampleList());
        // Top-level rows keep the order of the list. Nothing is sorted by name or state.
        QCOMPARE(TopIds(panel), (QStringList{"cam1", "porch", "nvr", "nvr2", "cam3"}));
        QCOMPARE(ChildIds(panel, "nvr"), (QStringList{"c1", "c2", "c4"}));  // the hidden c3 has no row
        QVERIFY(!ItemOf(panel, "c3"));
        QVERIFY(ChildIds(panel, "nvr2").isEmpty());
        QVERIFY(!ItemOf(panel, "h1"));

        QCOMPARE(RowOf(panel, "cam1")->GetnStatus(), 1);
        QCOMPARE(RowOf(panel, "porch")->GetnStatus(), 3);
        // The friend label is tied to ownership: porch has owned 0 and shows it, cam1 has owned 1
        // and does not.
        QVERIFY(
            RowOf(panel, "porch")->findChild<QLabel*>("label_friend")->isVisibleTo(RowOf(panel, "porch")));
        QVERIFY(!RowOf(panel, "cam1")->findChild<QLabel*>("label_friend")->isVisibleTo(RowOf(panel, "cam1")));
        QVERIFY(RowOf(panel, "nvr")->IsRecorderIcon());
        QVERIFY(!RowOf(panel, "cam1")->IsRecorderIcon());
        QVERIFY(RowOf(panel, "nvr")->HasChild());
        // HasChild counts rows, not list entries: nvr2 has a child in the data, but it is hidden.
        QVERIFY(!RowOf(panel, "nvr2")->HasChild());
        QVERIFY(!RowOf(panel, "c1")->HasChild());

        QVERIFY(RowOf(panel, "c1")->IsNormalState());
        // c4 has status 1 and is still not in the normal state, because it has no device behind
        // it.
        QVERIFY(!RowOf(panel, "c4")->IsNormalState());
        QVERIFY(RowOf(panel, "nvr")->IsNormalState());

        // GetList is what a row contributes to a drag: its own id for a camera or channel, the ids
        // of its shown channels for a recorder. For nvr2 it is empty and does not fall back to the
        // recorder's own id.
        QCOMPARE(RowOf(panel, "cam1")->GetList(), QStringList{"cam1"});
        QCOMPARE(RowOf(panel, "nvr")->GetList(), (QStringList{"c1", "c2", "c4"}));
        QVERIFY(RowOf(panel, "nvr2")->GetList().isEmpty());
        QCOMPARE(RowOf(panel, "c2")->GetList(), QStringList{"c2"});

        QCOMPARE(RowOf(panel, "cam1")->GetsNickName(), QString("Cam1"));
        QCOMPARE(RowOf(panel, "cam3")->GetsNickName(), QString("QX6-9Z9Z"));
        QCOMPARE(RowOf(panel, "c1")->GetsNickName(), QString("Channel1-Gate"));
        // A channel without a nickname shows prefix, model, tail and channel number: Channel2,
        // RV5K31D, A1B2 and IPC2 joined by hyphens.
        QCOMPARE(RowOf(panel, "c2")->GetsNickName(), QString("Channel2-RV5K31D-A1B2-IPC2"));
        // The nickname Dock is not used, as the missing device takes precedence.
        QCOMPARE(RowOf(panel, "c4")->GetsNickName(), QString("Channel4-No Device"));
        QVERIFY(!ItemOf(panel, "nvr")->isExpanded());

        QTreeWidget* tree = Tree(panel);
        // Channel rows count towards the width although nvr is folded, so the column already fits
        // when it is opened.
        int widest = 0;
        for (const char* id : {"cam1", "porch", "nvr", "nvr2", "cam3", "c1", "c2", "c4"})
            widest = qMax(widest, RowOf(panel, id)->FullWidth());
        // The column is the widest row's full width plus 50: a widest row of 180 would give 230.
        // This holds only because the panel is wide enough for uncut names.
        QCOMPARE(tree->columnWidth(0), widest + 20 + 30);
        QVERIFY(!panel.findChild<UI_DeviceTreeEmpty*>()->isVisibleTo(&panel));
    }

    // In a panel of the main window's width, long names are cut with an ellipsis and shown in full as the
    // tool tip, and no horizontal bar is shown; the bar comes only when a row cannot get narrow enough.
    void longNamesFitThePanel() {
        UI_Equipment panel;
        panel.resize(208, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        DeviceTree_t nvr = Node("nvr", "Warehouse", "NVR");
        // The nickname Gate must not appear: the name to be cut is Channel5-No Device.
        DeviceTree_t absent = ChannelNode("c5", "nvr", 5, "Gate");
        absent.channelListed = false;
        nvr.children = {absent};
        panel.UpdateDeviceTree({Node("cam1", "Front door camera above the garage"), nvr});
        QTreeWidget* tree = Tree(panel);
        ItemOf(panel, "nvr")->setExpanded(true);
        // Gives the event loop time to lay out the opened row and cut its text before the geometry
        // is read.
        QTest::qWait(50);
        QVERIFY(!tree->horizontalScrollBar()->isVisible());
        QVERIFY(tree->columnWidth(0) <= tree->viewport()->width());
        for (const char* id : {"cam1", "c5"}) {
            UI_DeviceTreeLabel* row = RowOf(panel, id);
            auto* name = row->findChild<QLabel*>("label_nickName");
            // 0x2026 is the single ellipsis character, not three dots. Only the label's text is
            // cut, while GetsNickName keeps the full name for the tool tip.
            QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
            QCOMPARE(name->toolTip(), row->GetsNickName());
            // Measured in pixels: the shortened text must really fit the label, ellipsis included.
            QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
            QVERIFY(row->geometry().right() <= tree->viewport()->width());
        }
        QCOMPARE(RowOf(panel, "c5")->GetsNickName(), QString("Channel5-No Device"));

        // Too narrow for the rows even with their texts cut: the bar is needed.
        tree->setFixedWidth(80);
        // Layout and scroll bar follow the new width through events, so the state is polled, not
        // read once.
        QTRY_VERIFY(tree->horizontalScrollBar()->isVisible());
        // Wide again: the names in full, without tool tips, and no bar.
        tree->setMinimumWidth(0);
        // setFixedWidth set both limits, so both have to be lifted before the tree can grow with
        // the panel again.
        tree->setMaximumWidth(QWIDGETSIZE_MAX);
        panel.resize(600, 600);
        QTRY_VERIFY(!tree->horizontalScrollBar()->isVisible());
        auto* name = RowOf(panel, "c5")->findChild<QLabel*>("label_nickName");
        // The same row widget must restore its text when it gets wider, without a rebuild of the
        // tree.
        QTRY_COMPARE(name->text(), QString("Channel5-No Device"));
        QVERIFY(name->toolTip().isEmpty());
    }

    void channelNames_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("logsError");
        QTest::newRow("named channel") << "r5"
                                       << "nvr" << 5 << "Gate" << true << "Channel5-Gate" << false;
        // Model and tail are empty here but their hyphens stay: "Channel5-", then "-", then
        // "-IPC5" give three hyphens in a row.
        QTest::newRow("nameless channel") << "r5"
                                          << "nvr" << 5 << "" << true << "Channel5---IPC5" << false;
        // The nickname is ignored once the channel is not listed.
        QTest::newRow("channel without device")
            << "r5"
            << "nvr" << 5 << "Gate" << false << "Channel5-No Device" << false;
        QTest::newRow("channel 12") << "r12"
                                    << "nvr" << 12 << "Side" << true << "Channel12-Side" << false;
        // Without a parent there is no channel prefix, so the nickname stands alone.
        QTest::newRow("top-level device") << "cam"
                                          << "" << -1 << "Hall" << true << "Hall" << false;
        // The model-tail form with both parts empty leaves just the hyphen.
        QTest::newRow("nameless top-level device") << "cam"
                                                   << "" << -1 << "" << true << "-" << false;
        // The nickname x is dropped: a lens is named after its parent and its position.
        QTest::newRow("lens 1") << "lens1"
                                << "dual" << 1 << "x" << true << "Yard-PT Lens" << false;
        QTest::newRow("lens 2") << "lens2"
                                << "dual" << 2 << "" << true << "Yard-Fixed Lens" << false;
        // Number 3 has no lens name, so the name falls back to Yard-IPC3. This is the only row
        // that expects an error line.
        QTest::newRow("lens 3") << "lens3"
                                << "dual" << 3 << "" << true << "Yard-IPC3" << true;
    }
    void channelNames() {
        QFETCH(QString, id);
        QFETCH(QString, parent);
        QFETCH(int, number);
        QFETCH(QString, nick);
        QFETCH(bool, listed);
        QFETCH(QString, name);
        QFETCH(bool, logsError);
        DeviceTree_t node = ChannelNode(id, parent, number, nick);
        node.channelListed = listed;
        // Has to be in place before the name is built, as that call writes the error.
        ErrorCapture errors;
        QCOMPARE(UI_Equipment::GetChannelShowName(node), name);
        // The number 3 is part of the text searched for, so an error about another channel number
        // would not be noticed here.
        const bool logged = errors.lines().contains(QString("QX6 nChannelNum is wrong:3"));
        QCOMPARE(logged, logsError);
    }

    void chineseNames() {
        // The name is translated when it is asked for, so the language must be set before the
        // call. init() switches back to English for the next test.
        UseLanguage("zh");
        DeviceTree_t node = ChannelNode("r5", "nvr", 5, "Gate");
        QCOMPARE(UI_Equipment::GetChannelShowName(node), QString::fromUtf8("通道5-Gate"));
        node.channelListed = false;
        QCOMPARE(UI_Equipment::GetChannelShowName(node), QString::fromUtf8("通道5-无设备"));
    }

    void deviceManagementPageLeavesOutSharedDevices() {
        UI_Equipment panel;
        // The page is set before the list is given, because the filter is applied while the tree
        // is built.
        panel.slot_ChangeDisplay(DisplayWidget_DeviceManage);
        QVector<DeviceTree_t> list = SampleList();
        // list[2] is nvr and children[2] is c3, which has no row. One shared channel is enough to
        // drop the whole recorder, so nvr is missing below along with the shared porch.
        list[2].children[2].owned = 0;  // a shared channel (hidden ones count too)
        panel.UpdateDeviceTree(list);
        QCOMPARE(TopIds(panel), (QStringList{"cam1", "nvr2", "cam3"}));

        // The list is not empty, but the filter leaves nothing, and that must show the empty page
        // as well.
        panel.UpdateDeviceTree({Node("s1", "S1", "Camera", 1, 0), Node("s2", "S2", "Camera", 1, 0)});
        QCOMPARE(Tree(panel)->topLevelItemCount(), 0);
        QVERIFY(panel.findChild<UI_DeviceTreeEmpty*>()->isVisibleTo(&panel));

        // On the playback page the filter does not apply, so the same shared camera gets a row.
        panel.slot_ChangeDisplay(DisplayWidget_Playback);
        panel.UpdateDeviceTree({Node("s1", "S1", "Camera", 1, 0)});
        QCOMPARE(TopIds(panel), QStringList{"s1"});
    }

    void emptyListShowsEmptyPage() {
        UI_Equipment panel;
        panel.resize(208, 600);
        Tree(panel)->header()->setStretchLastSection(false);  // report the width the panel asks for
        panel.UpdateDeviceTree(SampleList());
        UI_DeviceTreeEmpty* empty = panel.findChild<UI_DeviceTreeEmpty*>();
        QVERIFY(!empty->isVisibleTo(&panel));
        panel.UpdateDeviceTree({});
        QCOMPARE(Tree(panel)->topLevelItemCount(), 0);
        // With no rows the width asked for is 30, but a header section cannot be narrower than its
        // minimum size, which depends on the style.
        QCOMPARE(Tree(panel)->columnWidth(0), qMax(30, Tree(panel)->header()->minimumSectionSize()));
        QVERIFY(empty->isVisibleTo(&panel));
        // The parent is the panel itself, so the position checked below is in panel coordinates.
        QCOMPARE(empty->parentWidget(), static_cast<QWidget*>(&panel));
        QCOMPARE(empty->size(), QSize(341, 170));
        // The page is wider than the panel and is centred over it: (208 - 341) / 2 is -133 / 2,
        // which integer division turns into -66. It therefore sticks out on both sides.
        QCOMPARE(empty->pos(), QPoint((208 - 341) / 2, 80));
        QCOMPARE(empty->findChild<QLabel*>("label_NoDevice")->text(), QString("No Device"));
        panel.UpdateDeviceTree({Node("cam1", "Cam1")});
        QVERIFY(!empty->isVisibleTo(&panel));
    }

    // ---- marks ----

    void marks() {
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        // Marking a channel marks its recorder as well, so the place can be seen while the
        // recorder is folded. It does not open the recorder.
        panel.UpdateLiveFocusIot("c2");
        QCOMPARE(MarkedIds(panel), (QStringList{"nvr", "c2"}));
        QCOMPARE(panel.LiveFocusIot(), QString("c2"));
        QVERIFY(!ItemOf(panel, "nvr")->isExpanded());
        // Each of these calls replaces the marks on screen, but the ids are stored separately: the
        // live focus is still c2 after cam1 is marked.
        panel.UpdateCurDeviceIot("cam1");
        QCOMPARE(MarkedIds(panel), QStringList{"cam1"});
        QCOMPARE(panel.LiveFocusIot(), QString("c2"));
        panel.UpdateCurMsgIot("nvr");
        QCOMPARE(MarkedIds(panel), QStringList{"nvr"});
        QCOMPARE(panel.CurMsgIot(), QString("nvr"));
        // An empty id matches no row, so it clears the marks.
        panel.UpdateCurPlaybackIot(QString());
        QVERIFY(MarkedIds(panel).isEmpty());
        QVERIFY(panel.CurPlaybackIot().isEmpty());

        panel.UpdateDeviceTree(SampleList());  // live page: the live focus id is marked again
        QCOMPARE(MarkedIds(panel), (QStringList{"nvr", "c2"}));
        // The rebuild picks the id that belongs to the current page. For messages that is nvr, set
        // above.
        panel.slot_ChangeDisplay(DisplayWidget_Message);
        panel.UpdateDeviceTree(SampleList());
        QCOMPARE(MarkedIds(panel), QStringList{"nvr"});
        // On this page a rebuild marks nothing, although cam1 was set as the current device
        // earlier and has a row here.
        panel.slot_ChangeDisplay(DisplayWidget_DeviceManage);
        panel.UpdateDeviceTree(SampleList());
        QVERIFY(MarkedIds(panel).isEmpty());
    }

    // ---- online state and permission ----

    void onlineChanges() {
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        QSignalSpy drag(&panel, &UI_Equipment::sig_DragList);
        // Status 8 is not taken over: the row keeps 1. The next call with 3 shows that real
        // changes do get through.
        panel.UpdateIotStatus("cam1", 8);
        QCOMPARE(RowOf(panel, "cam1")->GetnStatus(), 1);
        panel.UpdateIotStatus("cam1", 3);
        QCOMPARE(RowOf(panel, "cam1")->GetnStatus(), 3);
        // The drag list is used to show that the new state reaches the filter too: cam1 drops out
        // of the online list but stays in the full one.
        Release(RowOf(panel, "cam1"));
        QCOMPARE(drag.count(), 1);
        QVERIFY(drag.at(0).at(1).toStringList().isEmpty());
        QCOMPARE(drag.at(0).at(2).toStringList(), QStringList{"cam1"});

        panel.UpdateIotStatus("c1", 3);
        QCOMPARE(RowOf(panel, "c1")->GetnStatus(), 3);
        panel.UpdateIotStatus("porch", 1);
        QCOMPARE(RowOf(panel, "porch")->GetnStatus(), 1);
        // An id without a row must simply be passed over, so there is nothing to compare
        // afterwards.
        panel.UpdateIotStatus("unknown", 3);
    }

    void permissionChangeMatchesDisplayedName() {
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        panel.UpdateIotPermission("cam1");  // a device id: no row has it as its name
        QCOMPARE(TopIds(panel), (QStringList{"cam1", "porch", "nvr", "nvr2", "cam3"}));
        // The argument is matched against the shown name, prefix included, so neither the id c1
        // nor the bare nickname is used here.
        panel.UpdateIotPermission("Channel1-Gate");
        QVERIFY(!Tree(panel)->itemWidget(ItemOf(panel, "nvr")->child(0), 0));
        // Only the row widget goes away. The tree item stays, so the child count is still 3 and
        // the other channels keep their indexes.
        QCOMPARE(ItemOf(panel, "nvr")->childCount(), 3);
        panel.UpdateIotPermission("Porch");
        QCOMPARE(TopIds(panel), (QStringList{"cam1", "<none>", "nvr", "nvr2", "cam3"}));
        // walks skip the empty rows
        panel.UpdateLiveFocusIot("porch");
        // The item for porch has no widget any more, so there is no row to mark, and the walk must
        // not trip over the null widget.
        QVERIFY(MarkedIds(panel).isEmpty());
    }

    // ---- search ----

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        // The eight ids in tree order, with the channels right after their recorder. Hidden
        // channels never get a row and so are not part of it.
        const QStringList all{"cam1", "porch", "nvr", "c1", "c2", "c4", "nvr2", "cam3"};
        QTest::newRow("empty") << "" << all;
        // The ids contain "cam" but the shown name is Cam1, so this also shows that ids are not
        // searched.
        QTest::newRow("case-sensitive") << "cam" << QStringList{};
        QTest::newRow("device") << "Cam" << QStringList{"cam1"};
        // The recorder does not match itself but stays visible, as hiding it would hide the
        // matching channel with it.
        QTest::newRow("one channel") << "Gate" << QStringList{"nvr", "c1"};
        // The reverse does not hold: a matching recorder does not bring its channels along.
        QTest::newRow("recorder name") << "Ware" << QStringList{"nvr"};
        // c4 is found through its shown name, Channel4-No Device.
        QTest::newRow("every channel") << "Channel" << QStringList{"nvr", "c1", "c2", "c4"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        UI_EquipmentLineEdit* box = panel.findChild<UI_EquipmentLineEdit*>("lineEdit");
        QTest::keyClicks(box, text);
        QCOMPARE(VisibleIds(panel).size(), 8);  // typing alone does not filter
        // The filter runs on Return, so the count of eight just before is the unfiltered tree.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(VisibleIds(panel), visible);
        QVERIFY(!ItemOf(panel, "nvr")->isExpanded());

        panel.UpdateDeviceTree(SampleList());  // a rebuild shows every row again
        QCOMPARE(VisibleIds(panel).size(), 8);
        // The text stays in the box after a rebuild although it is no longer applied.
        QCOMPARE(box->text(), text);
    }

    void searchButtonRunsTheFilter() {
        UI_Equipment panel;
        panel.show();
        panel.UpdateDeviceTree(SampleList());
        UI_EquipmentLineEdit* box = panel.findChild<UI_EquipmentLineEdit*>("lineEdit");
        QTest::keyClicks(box, "Porch");
        // The button is a child of the line edit, so it is looked up there and not in the panel.
        QTest::mouseClick(box->findChild<QPushButton*>("pushButton_Search"), Qt::LeftButton);
        QCOMPARE(VisibleIds(panel), QStringList{"porch"});
    }

    // ---- fold ----

    void doubleClickOnRecorderFolds() {
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        QSignalSpy card(&panel, &UI_Equipment::sig_ShowDevInfoCard);
        QSignalSpy play(&panel, &UI_Equipment::sig_TreeDoubleClick);
        // A recorder with channel rows opens and closes on a double click and shows its card each
        // time, but it is never played.
        DoubleClick(RowOf(panel, "nvr"));
        QVERIFY(ItemOf(panel, "nvr")->isExpanded());
        DoubleClick(RowOf(panel, "nvr"));
        QVERIFY(!ItemOf(panel, "nvr")->isExpanded());
        QCOMPARE(card.count(), 2);
        QCOMPARE(card.at(0).at(0).toString(), QString("nvr"));
        QCOMPARE(play.count(), 0);
    }

    // ---- double click ----

    void doubleClickSignals_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("played");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("camera") << "cam1" << QStringList{"cam1"} << QStringList{"cam1"};
        QTest::newRow("offline shared camera") << "porch" << QStringList{"porch"} << QStringList{"porch"};
        // With no rows to unfold, the recorder is treated like a camera: it is played and its card
        // is shown.
        QTest::newRow("recorder without channel rows")
            << "nvr2" << QStringList{"nvr2"} << QStringList{"nvr2"};
        // Channels are played without a card, as the cards column is empty.
        QTest::newRow("channel") << "c1" << QStringList{"c1"} << QStringList{};
        // Neither signal is sent when there is no device to play.
        QTest::newRow("channel without device") << "c4" << QStringList{} << QStringList{};
    }
    void doubleClickSignals() {
        QFETCH(QString, id);
        QFETCH(QStringList, played);
        QFETCH(QStringList, cards);
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        QStringList gotPlayed, gotCards;
        connect(&panel, &UI_Equipment::sig_TreeDoubleClick, this, [&](QString s) { gotPlayed << s; });
        connect(&panel, &UI_Equipment::sig_ShowDevInfoCard, this, [&](QString s) { gotCards << s; });
        // Sends the full mouse sequence with presses and releases, so the exact lists also prove
        // that each signal comes once per double click.
        QTest::mouseDClick(RowOf(panel, id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(gotPlayed, played);
        QCOMPARE(gotCards, cards);
    }

    // ---- drag ----

    void dragLists_data() {
        // The signal carries two lists: the ids that are online, and all ids the row stands for.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("online");
        QTest::addColumn<QStringList>("full");
        QTest::newRow("online camera") << "cam1" << QStringList{"cam1"} << QStringList{"cam1"};
        QTest::newRow("offline camera") << "porch" << QStringList{} << QStringList{"porch"};
        // c2 is left out of the first list because it is offline. c4 stays in, since only the
        // status is looked at and not whether a device exists.
        QTest::newRow("recorder") << "nvr" << QStringList{"c1", "c4"} << QStringList{"c1", "c2", "c4"};
        // Both lists are empty, yet the signal is still sent once.
        QTest::newRow("recorder, all hidden") << "nvr2" << QStringList{} << QStringList{};
        // A single channel passes without the online filter: c2 has status 3 and is in both lists,
        // unlike the offline camera above.
        QTest::newRow("offline channel, unfiltered") << "c2" << QStringList{"c2"} << QStringList{"c2"};
    }
    void dragLists() {
        QFETCH(QString, id);
        QFETCH(QStringList, online);
        QFETCH(QStringList, full);
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        QSignalSpy drag(&panel, &UI_Equipment::sig_DragList);
        UI_DeviceTreeLabel* row = RowOf(panel, id);
        // The release point is local to the row, and the signal must carry it in screen
        // coordinates.
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(6, 9));
        QCOMPARE(drag.count(), 1);
        QCOMPARE(drag.at(0).at(0).toPoint(), row->mapToGlobal(QPoint(6, 9)));
        QCOMPARE(drag.at(0).at(1).toStringList(), online);
        QCOMPARE(drag.at(0).at(2).toStringList(), full);
    }

    // Two reasons for silence: c4 has no device, and the right button never starts a drag.
    void noDragFromChannelWithoutDeviceOrRightButton() {
        UI_Equipment panel;
        panel.UpdateDeviceTree(SampleList());
        QSignalSpy drag(&panel, &UI_Equipment::sig_DragList);
        Release(RowOf(panel, "c4"));
        Release(RowOf(panel, "cam1"), Qt::RightButton);
        QCOMPARE(drag.count(), 0);
    }

    void dragListCountsEveryOnlineRow() {
        UI_Equipment panel;
        panel.UpdateDeviceTree({Node("a", "A"), Node("a", "A again"), Node("b", "B", "Camera", 3)});
        QSignalSpy drag(&panel, &UI_Equipment::sig_DragList);
        // The first list is built from rows, not from the ids passed in: two online rows share the
        // id a, so it appears twice. b is offline and x has no row, so both appear only in the
        // full list, which is passed on unchanged.
        panel.slot_DragList(QPoint(1, 2), {"a", "b", "x"});
        QCOMPARE(drag.count(), 1);
        QCOMPARE(drag.at(0).at(0).toPoint(), QPoint(1, 2));
        QCOMPARE(drag.at(0).at(1).toStringList(), (QStringList{"a", "a"}));
        QCOMPARE(drag.at(0).at(2).toStringList(), (QStringList{"a", "b", "x"}));
    }

    // A press on a row and the release over another widget of the window: the row that took the press
    // reports the drop point.
    void dragAcrossTheWindow() {
        QWidget window;
        window.resize(700, 500);
        UI_Equipment* panel = new UI_Equipment(&window);
        panel->setGeometry(0, 0, 208, 500);
        QWidget* pane = new QWidget(&window);
        pane->setGeometry(300, 0, 400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        panel->UpdateDeviceTree(SampleList());
        // Lets the tree place its rows, as the press position is computed from the row's geometry.
        QApplication::processEvents();
        QSignalSpy drag(panel, &UI_Equipment::sig_DragList);
        UI_DeviceTreeLabel* row = RowOf(*panel, "cam1");
        QVERIFY(row->isVisible());
        // The events below go to the window, so the press point is translated into window
        // coordinates.
        const QPoint press = row->mapTo(&window, QPoint(10, 10));
        const QPoint drop(450, 200);
        // Sent through the window handle so that Qt picks the receiver itself. After the press the
        // row holds the mouse, and the release over the pane still goes to it. Sending the release
        // to a widget directly would skip this.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(window.windowHandle(), drop);
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, drop);
        QCOMPARE(drag.count(), 1);
        QCOMPARE(drag.at(0).at(0).toPoint(), window.mapToGlobal(drop));
        // The pane starts at x 300, so the drop at (450, 200) is (150, 200) inside it. This is the
        // conversion a receiver of the signal can do with the screen point.
        QVERIFY(pane->rect().contains(pane->mapFromGlobal(drag.at(0).at(0).toPoint())));
        QCOMPARE(drag.at(0).at(1).toStringList(), QStringList{"cam1"});
    }

    // ---- refresh ----

    void refreshGuard() {
        UI_Equipment panel;
        panel.show();
        QPushButton* refresh = panel.findChild<QPushButton*>("pushButton_Refresh");
        QSignalSpy spy(&panel, &UI_Equipment::sig_Refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The first click starts the guard: a single-shot timer of 2000 ms during which further
        // clicks send nothing.
        QVERIFY(panel.refreshGuardTimer()->isActive());
        QVERIFY(panel.refreshGuardTimer()->isSingleShot());
        QCOMPARE(panel.refreshGuardTimer()->interval(), 2000);
        QTest::mouseClick(refresh, Qt::LeftButton);  // still inside the guard
        QCOMPARE(spy.count(), 1);
        // Called directly so that the test does not have to wait two seconds.
        panel.slot_UnlockRefresh();  // the guard timer ran out
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }

    void refreshGuardEndsByItsTimer() {
        UI_Equipment panel;
        panel.show();
        QPushButton* refresh = panel.findChild<QPushButton*>("pushButton_Refresh");
        QSignalSpy spy(&panel, &UI_Equipment::sig_Refresh);
        // Set before the click, because the click is what starts the timer.
        panel.refreshGuardTimer()->setInterval(5);  // shortened for the test
        QTest::mouseClick(refresh, Qt::LeftButton);
        // A single-shot timer becomes inactive just before it emits its timeout, and the wait
        // looks again only after the event was handled, so the next click comes after the unlock.
        QTRY_VERIFY(!panel.refreshGuardTimer()->isActive());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
    }

    // ---- panel mouse ----

    void panelKeepsItsMouseEvents() {
        // Counts presses and releases that reach the parent. Qt hands a mouse event to the parent
        // widget when the child ignores it.
        struct Parent : QWidget {
            int presses = 0;
            void mousePressEvent(QMouseEvent*) override { ++presses; }
            void mouseReleaseEvent(QMouseEvent*) override { ++presses; }
        } parent;
        parent.resize(300, 400);
        auto* panel = new UI_Equipment(&parent);
        panel->resize(262, 380);
        parent.show();
        // A plain label ignores the click, which then goes to the panel. The panel has to accept
        // it there, or the parent would count it.
        QTest::mouseClick(panel->findChild<QLabel*>("label_Title"), Qt::LeftButton);
        // The same check on the panel's own area, close to its corner.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QCOMPARE(parent.presses, 0);
    }

    // ---- screenshots ----

    void screenshots_data() {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << "en";
        QTest::newRow("Chinese") << "zh";
    }
    void screenshots() {
        QFETCH(QString, lang);
        // Set before the panel is created, so that its fixed texts are in the right language from
        // the start.
        UseLanguage(lang);
        UI_Equipment panel;
        panel.resize(208, 560);
        panel.show();
        panel.UpdateDeviceTree(SampleList());
        // Opened by hand, since marking c1 does not unfold the recorder and the picture should
        // show the channel rows.
        ItemOf(panel, "nvr")->setExpanded(true);
        panel.UpdateLiveFocusIot("c1");
        QApplication::processEvents();
        const QString dir = ScreenshotDir();
        // Only checks that the picture could be saved. There is no reference image, so the content
        // is for a person to look at.
        QVERIFY(panel.grab().save(dir + QString("device_tree_%1.png").arg(lang)));

        UI_EquipmentLineEdit* box = panel.findChild<UI_EquipmentLineEdit*>("lineEdit");
        QTest::keyClicks(box, "Gate");
        // Without Return the picture would show the typed text over an unfiltered tree.
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(panel.grab().save(dir + QString("device_tree_search_%1.png").arg(lang)));

        // The search text is still in the box here, next to the empty page.
        panel.UpdateDeviceTree({});
        QApplication::processEvents();
        QVERIFY(panel.grab().save(dir + QString("device_tree_empty_%1.png").arg(lang)));
    }
};

KVS_TEST_MAIN(TestDeviceTree)
#include "tst_device_tree.moc"
