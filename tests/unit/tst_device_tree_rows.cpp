// Device-tree row widget, empty page and search box: looks per state and kind, the mouse signals, the
// search triggers with the button's click guard, and the tree's own icon.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>

#include "Common/Constants.h"
#include "Common/IconPathsTree.h"
#include "Common/IotModel.h"
#include "Common/Translate.h"
#include "ProductKeys.h"
#include "TestSupport.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeEmpty.h"
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"
#include "UI/MainWindow/DeviceTree/UI_EquipmentLineEdit.h"

namespace {

// Searches the whole widget subtree by object name and gives null if nothing matches. The tests
// use the result directly, so the object names set in the widgets are something these tests rely
// on.
QLabel* Child(QWidget* w, const char* name) { return w->findChild<QLabel*>(QLatin1String(name)); }

// Turned into a QImage because its == compares pixels, which QPixmap does not offer.
QImage IconOf(QWidget* row) {
    return Child(row, "label_DeviceIcon")->pixmap(Qt::ReturnByValue).toImage();
}

QImage ImageOf(const QString& path) { return QPixmap(path).toImage(); }

// Takes a product key where the records test takes owned and status, because the icon tests need
// devices that differ by product. Owned and status keep the defaults of Iot_DeviceInfo.
Iot_DeviceInfo Device(const QString& id, const QString& category, const QString& productKey) {
    Iot_DeviceInfo d;
    d.iotId = id;
    d.categoryKey = category;
    d.productKey = productKey;
    return d;
}

}  // namespace

// Rows are built directly from an id, a name, a status, an owned value and two flags, then
// inspected through their named child labels and signals. The device model and the translator are
// set up once in initTestCase() and shared, so a test that changed either would affect those after
// it.
class TestDeviceTreeRows : public QObject {
    Q_OBJECT

    QTranslator m_english;

private slots:
    void initTestCase() {
        QVERIFY(TestProductKeys::Install());
        QVERIFY(m_english.load(TRANSLATION_EN_US));
        // Qt keeps only the pointer, which is why the translator is a member and not a local. It
        // must be installed before the widgets are built, as the expected texts are the English
        // ones.
        QCoreApplication::installTranslator(&m_english);
        // The recorder and its lens share one product key, and the lens sits only in the parent's
        // children, not at the top level of the list.
        Iot_DeviceInfo lensParent = Device("dual", "NVR", "pk-dual-lens");
        Iot_DeviceInfo lens = Device("dual-l1", "Camera", "pk-dual-lens");
        lens.parentIotId = "dual";
        lens.channelNumber = 1;
        lensParent.children << lens;
        IotModel::instance().SetDeviceList(
            {lensParent, Device("mcs", "NVR", "pk-mcs"), Device("nvr", "NVR", "pk-recorder")});
    }

    // ---- looks ----

    void lookFollowsStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << 1 << true;
        QTest::newRow("offline") << 3 << false;
        // Values 0 and 8 show that offline is the fallback for a status other than 1, not a look
        // reserved for 3.
        QTest::newRow("zero") << 0 << false;
        QTest::newRow("eight") << 8 << false;
    }
    void lookFollowsStatus() {
        QFETCH(int, status);
        QFETCH(bool, online);
        UI_DeviceTreeLabel camera("cam", "Cam1", status, 1, false, false);
        UI_DeviceTreeLabel recorder("nvr", "Home", status, 1, true, false);
        // The constructor stores the status as given: a row built with 8 looks offline but still
        // reports 8.
        QCOMPARE(camera.GetnStatus(), status);
        QCOMPARE(Child(&camera, "label_stateText")->text(), online ? QString("Online") : QString("Offline"));
        QCOMPARE(Child(&camera, "label_stateText")->styleSheet(),
                 online ? DEVTREE_ROW_ONLINE_TEXT_STYLE : DEVTREE_ROW_OFFLINE_TEXT_STYLE);
        QCOMPARE(Child(&camera, "label_stateIcon")->styleSheet(),
                 online ? DEVTREE_ROW_ONLINE_MARK_STYLE : DEVTREE_ROW_OFFLINE_MARK_STYLE);
        QCOMPARE(IconOf(&camera), ImageOf(online ? ICON_DEVICE_ON : ICON_DEVICE_OFF));
        QCOMPARE(IconOf(&recorder), ImageOf(online ? ICON_DEVICE_NVR_ON : ICON_DEVICE_NVR_OFF));
        // Two null images compare equal, so this inequality also rules out that both icons failed
        // to load.
        QVERIFY(IconOf(&camera) != IconOf(&recorder));
    }

    // Unlike the constructor, which accepts 0 and 8, SetStatus() drops values other than 1 and 3
    // among those tried. The row goes from 1 to 3, stays at 3 through 0, 8 and 2, then returns to
    // 1.
    void setStatusActsOnlyOnOneAndThree() {
        UI_DeviceTreeLabel row("cam", "Cam1", 1, 1, false, false);
        row.SetStatus(3);
        QCOMPARE(row.GetnStatus(), 3);
        QCOMPARE(Child(&row, "label_stateText")->text(), QString("Offline"));
        QCOMPARE(IconOf(&row), ImageOf(ICON_DEVICE_OFF));
        for (int ignored : {0, 8, 2}) {
            row.SetStatus(ignored);
            // The text alone would prove little, since a row built with 0 or 8 also reads
            // "Offline". The stored 3 shows that the call was ignored.
            QCOMPARE(row.GetnStatus(), 3);
            QCOMPARE(Child(&row, "label_stateText")->text(), QString("Offline"));
        }
        row.SetStatus(1);
        QCOMPARE(row.GetnStatus(), 1);
        QCOMPARE(Child(&row, "label_stateText")->text(), QString("Online"));
        QCOMPARE(IconOf(&row), ImageOf(ICON_DEVICE_ON));
    }

    void recorderIconByKind_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("recorderFlag");
        QTest::addColumn<bool>("recorderIcon");
        // The flag is necessary but not sufficient for the recorder icon. "nvr", "dual", "dual-l1"
        // and "mcs" all pass true, yet only "nvr" gets it; the ids lead to different product keys
        // in the model. "other" is not in the model, and there the flag decides.
        QTest::newRow("recorder") << "nvr" << true << true;
        QTest::newRow("two-lens recorder") << "dual" << true << false;
        QTest::newRow("two-lens channel") << "dual-l1" << true << false;
        QTest::newRow("mcs recorder") << "mcs" << true << false;
        QTest::newRow("unknown recorder id") << "other" << true << true;
        QTest::newRow("camera") << "cam" << false << false;
    }
    void recorderIconByKind() {
        QFETCH(QString, id);
        QFETCH(bool, recorderFlag);
        QFETCH(bool, recorderIcon);
        UI_DeviceTreeLabel row(id, "Row", 1, 1, recorderFlag, false);
        QCOMPARE(row.IsRecorderIcon(), recorderIcon);
        // Status is fixed at 1 in this test, so only the online icons come into play.
        QCOMPARE(IconOf(&row), ImageOf(recorderIcon ? ICON_DEVICE_NVR_ON : ICON_DEVICE_ON));
    }

    void friendMarkForSharedDevices_data() {
        QTest::addColumn<int>("owned");
        QTest::addColumn<bool>("shared");
        QTest::newRow("own") << 1 << false;
        QTest::newRow("shared 0") << 0 << true;
        // An owned value of 2 counts as shared just as 0 does, so the mark must not be tied to 0
        // alone.
        QTest::newRow("shared 2") << 2 << true;
    }
    void friendMarkForSharedDevices() {
        QFETCH(int, owned);
        QFETCH(bool, shared);
        UI_DeviceTreeLabel row("cam", "Cam1", 1, owned, false, false);
        // The row is never shown, so isVisible() would be false for every label. isVisibleTo()
        // tells whether the label would appear once the row does.
        QCOMPARE(Child(&row, "label_friend")->isVisibleTo(&row), shared);
        QCOMPARE(Child(&row, "label_line")->isVisibleTo(&row), shared);
        // The text is set for an own device too; only the visibility changes.
        QCOMPARE(Child(&row, "label_friend")->text(), QString("From Friend"));
    }

    void nameIsPlainText() {
        const QString name = QStringLiteral("<b>Hall</b> & <i>x</i>");
        UI_DeviceTreeLabel row("cam", name, 1, 1, false, false);
        QCOMPARE(row.GetsNickName(), name);
        QCOMPARE(Child(&row, "label_nickName")->text(), name);
        // QLabel::text() returns the raw string in any format, so the comparison above would pass
        // even if the tags were rendered. The format check is what proves they are shown
        // literally, as the default Qt::AutoText would treat this name as rich text.
        QCOMPARE(Child(&row, "label_nickName")->textFormat(), Qt::PlainText);
    }

    void selectedLook() {
        UI_DeviceTreeLabel row("cam", "Cam1", 1, 1, false, false);
        // Style sheets are compared as whole strings, so even the leading and double spaces count.
        QCOMPARE(Child(&row, "label_nickName")->styleSheet(),
                 QStringLiteral("  color: #D9FFFFFF;  font-size:12px;"));
        QCOMPARE(row.styleSheet(), QStringLiteral("background-color:#1C1C1E;border:none;"));
        row.SetSelected(true);
        QVERIFY(row.IsSelected());
        QCOMPARE(Child(&row, "label_nickName")->styleSheet(),
                 QStringLiteral("  color: #FF801F;  font-size:12px;"));
        QCOMPARE(row.styleSheet(), QStringLiteral(" background-color: #33FF801F; border: none;"));
        row.SetSelected(false);
        QCOMPARE(Child(&row, "label_nickName")->styleSheet(),
                 QStringLiteral("  color: #D9FFFFFF;  font-size:12px;"));
        // Deselecting does not bring back the first look: a new row has the background #1C1C1E, a
        // deselected one is transparent. The name colour does return to its first value.
        QCOMPARE(row.styleSheet(), QStringLiteral(" background-color: transparent; border: none;"));
    }

    // ---- mouse ----

    void doubleClick_data() {
        QTest::addColumn<bool>("haveChild");
        QTest::addColumn<bool>("normal");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("expected");  // signal names in order
        // A left double click first emits the info card signal, then at most one more: fold for a
        // row with children, double click for one without. Outside the normal state only the card
        // remains.
        QTest::newRow("camera") << false << true << int(Qt::LeftButton) << QStringList{"card", "double"};
        QTest::newRow("recorder with channels")
            << true << true << int(Qt::LeftButton) << QStringList{"card", "fold"};
        QTest::newRow("channel without device")
            << false << false << int(Qt::LeftButton) << QStringList{"card"};
        QTest::newRow("right button") << false << true << int(Qt::RightButton) << QStringList{};
    }
    void doubleClick() {
        QFETCH(bool, haveChild);
        QFETCH(bool, normal);
        QFETCH(int, button);
        QFETCH(QStringList, expected);
        UI_DeviceTreeLabel row("dev", "Dev", 1, 1, haveChild, haveChild);
        row.SetNormalState(normal);
        // One list filled by all three handlers records the order between signals, which separate
        // spies would not show.
        QStringList order;
        QStringList ids;
        connect(&row, &UI_DeviceTreeLabel::sig_ShowDevInfoCard, this, [&](QString id) {
            order << "card";
            ids << id;
        });
        connect(&row, &UI_DeviceTreeLabel::sig_FoldTreeItem, this, [&](QString id) {
            order << "fold";
            ids << id;
        });
        connect(&row, &UI_DeviceTreeLabel::sig_DoubleClicked, this, [&](QString id) {
            order << "double";
            ids << id;
        });
        // Just the double-click event is sent, without the presses and releases around it, so
        // whatever is recorded comes from that one handler. sendEvent() returns after delivery, so
        // the lists are complete by the next line.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10), row.mapToGlobal(QPoint(10, 10)),
                        Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
        QApplication::sendEvent(&row, &dbl);
        // The default QWidget handler ignores mouse events, so an accepted event shows that the
        // row consumes it and does not pass it to its parent. This holds for the right button as
        // well, though it emits nothing.
        QVERIFY(dbl.isAccepted());
        QCOMPARE(order, expected);
        for (const QString& id : qAsConst(ids)) QCOMPARE(id, QString("dev"));
    }

    void releaseEmitsDragList_data() {
        QTest::addColumn<bool>("normal");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("left") << true << int(Qt::LeftButton) << true;
        QTest::newRow("right") << true << int(Qt::RightButton) << false;
        QTest::newRow("middle") << true << int(Qt::MiddleButton) << false;
        QTest::newRow("left, out of normal state") << false << int(Qt::LeftButton) << false;
    }
    // The row sends the ids given to SetList() along with the release position, but only for the
    // left button and in the normal state.
    void releaseEmitsDragList() {
        QFETCH(bool, normal);
        QFETCH(int, button);
        QFETCH(bool, emitted);
        UI_DeviceTreeLabel row("nvr", "Home", 1, 1, true, true);
        row.SetList({"c1", "c2"});
        row.SetNormalState(normal);
        // Moving the row off the screen origin makes local and global points differ: (5, 7)
        // becomes (45, 37) if the window has no frame. A signal carrying the local point would
        // then fail.
        row.move(40, 30);
        row.show();
        QSignalSpy spy(&row, &UI_DeviceTreeLabel::sig_DragList);
        const QPoint at(5, 7);
        QTest::mouseRelease(&row, Qt::MouseButton(button), Qt::NoModifier, at);
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        // With no signal recorded, spy.at(0) would be out of range.
        if (!emitted) return;
        QCOMPARE(spy.at(0).at(0).toPoint(), row.mapToGlobal(at));
        QCOMPARE(spy.at(0).at(1).toStringList(), (QStringList{"c1", "c2"}));
    }

    // ---- empty page ----

    void emptyPage() {
        UI_DeviceTreeEmpty page;
        QCOMPARE(Child(&page, "label_NoDevice")->text(), QString("No Device"));
        QCOMPARE(Child(&page, "label_addByApp")->text(), QString("Use the Pellox App to add devices"));
        QCOMPARE(Child(&page, "label_NoDevice")->styleSheet(),
                 QStringLiteral("color:#A6FFFFFF;font-size:12px;border:none;"));
        QVERIFY(!Child(&page, "label_Icon")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(Child(&page, "label_Icon")->size(), QSize(92, 92));
        QCOMPARE(page.minimumHeight(), 170);
        // The requested height 112 is below the minimum of 170, so Qt raises it to 170 and leaves
        // the width at 341.
        page.resize(341, 112);
        QCOMPARE(page.size(), QSize(341, 170));
        // Emptying the label first proves that RefreshTexts() writes the text again; otherwise the
        // one from the constructor would satisfy the check.
        Child(&page, "label_NoDevice")->clear();
        page.RefreshTexts();
        QCOMPARE(Child(&page, "label_NoDevice")->text(), QString("No Device"));
    }

    // ---- search box ----

    void searchBoxLook() {
        UI_EquipmentLineEdit box;
        QCOMPARE(box.placeholderText(), QString("Please enter"));
        QCOMPARE(
            box.styleSheet(),
            QStringLiteral(
                "QLineEdit{color: rgba(255, 255, 255, 35%);font-size:12px;padding-left:2px;border:1px solid "
                "#333333;border-radius:2px;}QLineEdit:focus{font-size:12px;padding-left:2px;border:1px solid "
                "#FF801F;border-radius:2px;}"));
        QCOMPARE(box.echoMode(), QLineEdit::Normal);
        QPushButton* button = box.findChild<QPushButton*>("pushButton_Search");
        // Stops the test before a null button is used.
        QVERIFY(button);
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }

    // Return emits even for an empty box, typing emits nothing, and the keypad Enter acts like
    // Return. The count goes 1, 1, 2, and the text stays in the box after the search.
    void returnAndTypingEmit() {
        UI_EquipmentLineEdit box;
        QSignalSpy spy(&box, &UI_EquipmentLineEdit::sig_Search);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QTest::keyClicks(&box, "Gate");
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&box, Qt::Key_Enter);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QString("Gate"));
        QCOMPARE(box.text(), QString("Gate"));
    }

    // The first button click searches and starts a single-shot guard of 2000 ms, during which
    // further clicks are dropped, not queued. The count goes 1, 1, 2, 3 over click, guarded click,
    // Return and click after the unlock.
    void searchButtonGuard() {
        UI_EquipmentLineEdit box;
        box.resize(180, 22);
        box.show();
        QPushButton* button = box.findChild<QPushButton*>("pushButton_Search");
        QSignalSpy spy(&box, &UI_EquipmentLineEdit::sig_Search);
        QTest::keyClicks(&box, "Cam");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("Cam"));
        QVERIFY(box.clickGuardTimer()->isActive());
        QVERIFY(box.clickGuardTimer()->isSingleShot());
        QCOMPARE(box.clickGuardTimer()->interval(), 2000);

        QTest::mouseClick(button, Qt::LeftButton);  // inside the guard: lost
        QCOMPARE(spy.count(), 1);
        QTest::keyClick(&box, Qt::Key_Return);  // Return is not guarded
        QCOMPARE(spy.count(), 2);

        // Calling the slot directly stands for the timeout and spares the test a wait of two
        // seconds.
        box.slot_UnlockSearchButton();  // the guard timer ran out
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(spy.count(), 3);
    }

    // ---- icons ----

    void treeIconsAreDrawn_data() {
        QTest::addColumn<QString>("path");
        // Each path becomes its own data row named after it, so a failure names the icon and the
        // remaining icons are still tested.
        for (const QString& path : TreeIconPaths()) QTest::newRow(qPrintable(path)) << path;
    }
    void treeIconsAreDrawn() {
        QFETCH(QString, path);
        // Converting a null image gives a null image, so the load can be checked after the
        // conversion.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Counts pixels with alpha above 64 of 255, so faint edge pixels do not add to the drawn
        // area.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
        const int total = image.width() * image.height();
        // Integer arithmetic sets the limits. For a 24 by 24 icon the total is 576, so at least 29
        // pixels (576 / 20 = 28) and at most 431 (576 * 3 / 4 = 432) must be drawn.
        QVERIFY2(opaque > total / 20, qPrintable(path + " is nearly blank"));
        QVERIFY2(opaque < total * 3 / 4, qPrintable(path + " is a filled square"));
    }
};

KVS_TEST_MAIN(TestDeviceTreeRows)
#include "tst_device_tree_rows.moc"
