// Live panes on screen, with GL views and with raster views: each pane's view shows its own device's
// stream, repainted by the play control's render timer; the block code read back from the drawn picture
// tells the instant.
#include <QGridLayout>
#include <cmath>
#include <memory>

#include "BL/BL_LivePlayControl.h"
#include "Common/RenderView.h"
#include "Common/ConfigMgr.h"
#include "Common/RenderViewMgr.h"
#include "ShaderColour.h"
#include "TestSupport.h"
#include "lvmedia_sim.h"

// Plays four simulated devices in four panes at once and judges the result by the drawn pixels,
// once with each render path. The path is set before any view exists; the control then creates its
// players, each pane gets a view from the shared view manager, and only when the page is on screen
// does playback start. From there frames travel from the device through the control's player to
// the view, and the grabbed picture must carry the device's background colour and a fresh time
// code. The players are destroyed before the views.
class TstLivePlayGl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConfigMgr::instance().Init(); }

    void panesShowTheirDevices_data() {
        QTest::addColumn<int>("path");
        QTest::newRow("gl") << int(RenderPath::Gl);
        QTest::newRow("raster") << int(RenderPath::Raster);
    }

    void panesShowTheirDevices() {
        QFETCH(int, path);
        RenderViewMgr::instance().SetRenderPath(RenderPath(path));
        lvsim::reset();
        lvsim::setCloudLookup(false);
        lvsim::DeviceFacts facts;
        facts.firstFrameDelayMs = 40;
        lvsim::setDefaultFacts(facts);

        BL_LivePlayControl control;
        control.CreateLivePlayers();
        const QStringList devices = {"gl-dev-1", "gl-dev-2", "gl-dev-3", "gl-dev-4"};

        QWidget page;
        auto* grid = new QGridLayout(&page);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        for (int pane = 0; pane < devices.size(); ++pane) {
            RenderViewMgr::instance().CreateLiveView(pane);
            RenderView* view = RenderViewMgr::instance().GetLiveView(pane);
            view->widget()->setFixedSize(320, 180);  // the stream's shape: the whole frame, no bars
            grid->addWidget(view->widget(), pane / 2, pane % 2);
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The log is connected before the first start, so a first frame that arrives quickly is
        // still counted. One entry per pane is awaited, four in all.
        TestSupport::QueuedIntLog first(&control, &BL_LivePlayControl::sig_LiveFirstFrameArrived);
        for (int pane = 0; pane < devices.size(); ++pane) control.slot_StartPlay(pane, devices[pane], 1);
        QTRY_COMPARE_WITH_TIMEOUT(first.values.size(), devices.size(), 10000);

        for (int pane = 0; pane < devices.size(); ++pane) {
            RenderView* view = RenderViewMgr::instance().GetLiveView(pane);
            // The render timer repaints the view as frames arrive.
            QTRY_VERIFY_WITH_TIMEOUT(view->drawCount() >= 5, 10000);
            QCOMPARE(view->frameWidth(), 640);
            QCOMPARE(view->frameHeight(), 360);
            // The clock is read just before the picture is grabbed, so the time in the block code
            // can be compared with it in seconds of the UTC day.
            const int seconds = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000;
            const QImage image = view->grabPicture();
            const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
            int frameNo = -1;
            int64_t mediaSeconds = -1;
            QVERIFY2(lvsim::decodeBlockCode(grey.constBits(), grey.width(), grey.height(),
                                            grey.bytesPerLine(), &frameNo, &mediaSeconds),
                     qPrintable(devices[pane]));
            // Both times start again at midnight, so the shorter way round the day counts: a code
            // of 86399 against a clock of 1 is 86398 apart, and 86400 - 86398 = 2 still passes.
            const int64_t apart = std::llabs(mediaSeconds - seconds) % 86400;
            QVERIFY(std::min<int64_t>(apart, 86400 - apart) <= 2);

            const QColor background = image.pixelColor(160, 150);
            const QColor expected = DeviceColour(devices[pane]);
            QVERIFY2(ColourDistance(background, expected) <= 9,
                     qPrintable(devices[pane] + ": " + background.name() + " expected " + expected.name()));
            for (const QString& other : devices) {
                // Two devices with similar colours could not reveal a mix-up, so pairs closer than
                // 30 are left out of the comparison.
                if (other == devices[pane] || ColourDistance(DeviceColour(other), expected) < 30) continue;
                QVERIFY(ColourDistance(background, DeviceColour(other)) > 9);
            }
        }

        // A stopped pane keeps its last picture; its player no longer reports new frames.
        control.slot_StopPlay(0);
        // The stop is awaited before the picture is grabbed, so the picture checked next is what
        // the pane shows after playback has ended.
        QTRY_COMPARE_WITH_TIMEOUT(control.PlayState(0), 0, 5000);
        const QImage still = RenderViewMgr::instance().GetLiveView(0)->grabPicture();
        QVERIFY(ColourDistance(still.pixelColor(160, 150), DeviceColour(devices[0])) <= 9);

        control.slot_DestroyLivePlayers();
        RenderViewMgr::instance().DestroyAllViews();
    }
};

KVS_TEST_MAIN(TstLivePlayGl)
#include "tst_liveplay_gl.moc"
