// Frameless dialogs moved with the mouse on the real display: the settings dialog follows a drag that
// starts in its top 40 pixels and stays put for one that starts below them or on its close button.
#include <QPushButton>
#include <QWindow>

#include "Common/ConfigMgr.h"
#include "TestSupport.h"
#include "UI/MainWindow/PersonalCenter/UI_SystemSetting.h"

class TestDialogDrag : public QObject {
    Q_OBJECT

    // Presses at a point of the window and moves the mouse by an offset on the screen: each event is
    // placed where the screen point lies in the window at that moment, as the display would place it.
    static void drag(QWindow* handle, const QPoint& from, const QPoint& by) {
        const QPoint start = handle->mapToGlobal(from);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, handle->mapFromGlobal(start + by));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(start + by));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        ConfigMgr::instance().Init();
    }

    void settingsDialogDraggedByItsTopStrip_data() {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<bool>("moves");
        QTest::newRow("title bar, left") << QPoint(200, 20) << true;
        QTest::newRow("last row of the strip") << QPoint(600, 39) << true;
        QTest::newRow("first row below the strip") << QPoint(600, 40) << false;
        QTest::newRow("settings area") << QPoint(600, 200) << false;
    }
    void settingsDialogDraggedByItsTopStrip() {
        QFETCH(QPoint, pressAt);
        QFETCH(bool, moves);
        UI_SystemSetting dialog;
        dialog.move(60, 50);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWindow* handle = dialog.windowHandle();
        QVERIFY(handle);
        QTRY_COMPARE(dialog.pos(), QPoint(60, 50));
        const QPoint by(70, 35);
        drag(handle, pressAt, by);
        if (moves) {
            QTRY_COMPARE(dialog.pos(), QPoint(60, 50) + by);
        } else {
            // A second drag in the strip shows that the first one's events were all delivered.
            drag(handle, QPoint(200, 20), QPoint(5, 5));
            QTRY_COMPARE(dialog.pos(), QPoint(65, 55));
        }
        dialog.hide();
    }

    void closeButtonTakesItsPressWithoutDragging() {
        UI_SystemSetting dialog;
        dialog.move(60, 50);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* close = dialog.findChild<QPushButton*>("pushButton_Close");
        QVERIFY(close);
        const QPoint onClose = close->mapTo(&dialog, close->rect().center());
        QVERIFY(onClose.y() < 40);
        QWindow* handle = dialog.windowHandle();
        // Pressed on the button and released away from it: no click, and the dialog did not follow.
        drag(handle, onClose, QPoint(-60, 30));
        QVERIFY(dialog.isVisible());
        drag(handle, QPoint(200, 20), QPoint(5, 5));
        QTRY_COMPARE(dialog.pos(), QPoint(65, 55));
        dialog.hide();
    }
};

KVS_TEST_MAIN(TestDialogDrag)
#include "tst_dialog_drag.moc"
