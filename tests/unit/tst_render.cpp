// Render views without drawing: the pull from the player, the aspect-ratio quad and the view pool.
#include <QPointer>
#include <cmath>

#include "Common/CRenderRaster.h"
#include "Common/CRenderYuv420p.h"
#include "Common/RenderViewMgr.h"
#include "FakeYuvPlayer.h"
#include "TestSupport.h"

namespace {

// Drives the GL and raster views with fake players and checks the frame size, the picture's
// position and the number of Acquire and Release calls, without painting anything. A view is given
// the address of a player pointer, so a test can fill, empty or swap the player behind it without
// telling the view. getYuvFrame pulls one frame through that pointer, and the geometry is then
// read from the vertices or from pictureRect. The remaining tests cover RenderViewMgr: its index
// bounds, when it deletes a replaced view and how it picks the render path.
struct Quad {
    float left, right, top, bottom;
};

// Two opposite corners are enough because the quad's sides run along the axes. With five floats a
// vertex, the fourth one starts at 3 * 5 = 15. y grows upwards, so top is the larger value.
Quad QuadOf(const CRenderYuv420p& view) {
    const auto v = view.vertices();
    // top-left (x, y) at 0, 1; bottom-right at 15, 16.
    return {v[0], v[15], v[1], v[16]};
}

// The edges come from float divisions, so they are compared with a tolerance. On a widget 1280
// pixels wide, 1e-4 is 0.064 of a pixel.
bool Close(float a, float b) { return std::fabs(a - b) < 1e-4f; }

}  // namespace

// Qt Test runs these slots in the order they are declared, and views made through
// RenderViewMgr::instance() outlive the test that made them. destroyAllViews therefore stands at
// the end and also removes what earlier tests left.
class TstRender : public QObject {
    Q_OBJECT

private slots:
    // v is 0 at the top corners, so the picture's first row lands at the top of the widget
    // although y grows upwards.
    void initialQuadIsTheWholeWidget() {
        CRenderYuv420p view;
        const auto v = view.vertices();
        // x, y, z, u, v of top-left, bottom-left, top-right, bottom-right.
        const std::array<float, 20> expected = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1,
                                                1,  1, 0, 1, 0, 1,  -1, 0, 1, 1};
        QCOMPARE(v, expected);
        QVERIFY(!view.hasFrame());
        QVERIFY(!view.framePending());
    }

    void fitAspectRatio_data() {
        QTest::addColumn<int>("frameW");
        QTest::addColumn<int>("frameH");
        QTest::addColumn<int>("wndW");
        QTest::addColumn<int>("wndH");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("right");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("bottom");
        // At the full width of 800 the picture is 800 * 1080 / 1920 = 450 high, and 450 / 600 =
        // 0.75.
        QTest::newRow("bars above and below")
            << 1920 << 1080 << 800 << 600 << -1.0f << 1.0f << 0.75f << -0.75f;
        // At the full height of 540 the picture is 540 * 640 / 480 = 720 wide, and 720 / 1280 =
        // 0.5625.
        QTest::newRow("bars at the sides")
            << 640 << 480 << 1280 << 540 << -0.5625f << 0.5625f << 1.0f << -1.0f;
        QTest::newRow("same ratio") << 1280 << 720 << 1280 << 720 << -1.0f << 1.0f << 1.0f << -1.0f;
        QTest::newRow("same ratio, smaller") << 1280 << 720 << 640 << 360 << -1.0f << 1.0f << 1.0f << -1.0f;
    }

    void fitAspectRatio() {
        QFETCH(int, frameW);
        QFETCH(int, frameH);
        QFETCH(int, wndW);
        QFETCH(int, wndH);
        QFETCH(float, left);
        QFETCH(float, right);
        QFETCH(float, top);
        QFETCH(float, bottom);
        FakeLivePlayer player;
        // The view is given the address of this variable, not the player itself, so the variable
        // has to stay alive as long as the view may pull.
        ILVLivePlayer* slot = &player;
        player.frame = FakeI420::Uniform(frameW, frameH, 100, 128, 128);
        CRenderYuv420p view;
        // The size is set before the pull because the first frame is fitted to the size the widget
        // has at that moment.
        view.resize(wndW, wndH);
        view.setLivePlayer(&slot);
        QVERIFY(view.getYuvFrame());  // a new size refits to the widget
        Quad q = QuadOf(view);
        QVERIFY2(Close(q.left, left), qPrintable(QString::number(q.left)));
        QVERIFY(Close(q.right, right));
        QVERIFY2(Close(q.top, top), qPrintable(QString::number(q.top)));
        QVERIFY(Close(q.bottom, bottom));

        // The same numbers from a resize.
        view.fitAspectRatio(1, 1);
        // The fit to 1 x 1 just before moved the quad: a 1920 x 1080 frame gets a top of 0.5625
        // there. The expected 0.75 can then only come from this call and not be left over from the
        // pull.
        view.fitAspectRatio(wndW, wndH);
        q = QuadOf(view);
        QVERIFY(Close(q.left, left) && Close(q.top, top));
    }

    // Without a frame there is no ratio to keep, so the quad stays at the full widget whatever the
    // size.
    void resizeBeforeFirstFrameKeepsTheWholeWidget() {
        CRenderYuv420p view;
        view.fitAspectRatio(800, 300);
        const Quad q = QuadOf(view);
        QVERIFY(Close(q.left, -1) && Close(q.right, 1) && Close(q.top, 1) && Close(q.bottom, -1));
        // A size of zero must not reach a division: a NaN edge would fail here, since Close is
        // false for NaN.
        view.fitAspectRatio(0, 0);
        QVERIFY(Close(QuadOf(view).left, -1));
    }

    // The planes are copied from the offsets of one contiguous I420 picture.
    void copiesThePlanes() {
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        // An 8 x 4 picture has 32 bytes of Y and 8 each of U and V, 48 in all.
        player.frame = FakeI420::Uniform(8, 4, 10, 20, 30);
        CRenderYuv420p view;
        view.setLivePlayer(&slot);
        QVERIFY(view.getYuvFrame());
        QCOMPARE(view.frameWidth(), 8);
        QCOMPARE(view.frameHeight(), 4);
        // One pull takes the frame once and gives it back once, so no frame stays held after the
        // copy.
        QCOMPARE(player.acquires, 1);
        QCOMPARE(player.releases, 1);
        // The cast is needed because QCOMPARE wants the same type on both sides.
        QCOMPARE(view.pullCount(), quint64(1));
    }

    // A new size in the middle of a stream: buffers made again and the quad refitted before the copy.
    void sizeChangeRefits() {
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        CRenderYuv420p view;
        view.resize(800, 600);
        view.setLivePlayer(&slot);
        player.frame = FakeI420::Uniform(800, 600, 1, 2, 3);
        QVERIFY(view.getYuvFrame());
        QVERIFY(Close(QuadOf(view).top, 1));
        // The widget is not resized and fitAspectRatio is not called here, so the new top of 0.75
        // has to come from the pull noticing the changed frame size.
        player.frame = FakeI420::Uniform(1920, 1080, 1, 2, 3);
        QVERIFY(view.getYuvFrame());
        QCOMPARE(view.frameWidth(), 1920);
        QVERIFY(Close(QuadOf(view).top, 0.75f));
        // Neither the pull that kept the size nor the one that changed it may leave a frame held
        // by the view.
        QCOMPARE(player.pinned, 0);
    }

    // Acquire is paired with Release even if it brings no data; an early return between the two
    // would break the count.
    void noDataStillReleases() {
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        player.giveNoData = true;
        CRenderYuv420p view;
        view.setLivePlayer(&slot);
        QVERIFY(!view.getYuvFrame());
        QCOMPARE(player.acquires, 1);
        QCOMPARE(player.releases, 1);
        QVERIFY(!view.hasFrame());
    }

    // Goes through three states: no slot set, a slot that holds null, and the same slot filled
    // later.
    void noSourceCallsNothing() {
        CRenderYuv420p view;
        QVERIFY(!view.getYuvFrame());
        ILVLivePlayer* empty = nullptr;
        view.setLivePlayer(&empty);
        QVERIFY(!view.getYuvFrame());
        // A destroyed player (slot nulled) is not touched; a new one in the same slot is used.
        FakeLivePlayer player;
        player.frame = FakeI420::Uniform(16, 8, 1, 2, 3);
        // Assigning the variable is enough. setLivePlayer is not called again, so the view must
        // read the slot anew at each pull.
        empty = &player;
        QVERIFY(view.getYuvFrame());
        QCOMPARE(player.acquires, 1);
    }

    // The two sources have different widths, 32 and 16, so the frame width tells which one was
    // used.
    void liveSourceWinsOverRecordingSource() {
        FakeLivePlayer live;
        FakeVodPlayer vod;
        ILVLivePlayer* liveSlot = &live;
        ILVVodPlayer* vodSlot = &vod;
        live.frame = FakeI420::Uniform(16, 8, 1, 2, 3);
        vod.frame = FakeI420::Uniform(32, 16, 1, 2, 3);
        CRenderYuv420p view;
        view.setVodPlayer(&vodSlot);
        QVERIFY(view.getYuvFrame());
        QCOMPARE(view.frameWidth(), 32);
        view.setLivePlayer(&liveSlot);
        QVERIFY(view.getYuvFrame());
        QCOMPARE(view.frameWidth(), 16);
        // Still 1 after the second pull: with a live player present the recording player is not
        // even asked.
        QCOMPARE(vod.acquires, 1);
    }

    // Frames with odd, tiny or huge sizes are skipped and released; the last good frame stays.
    void badSizesSkipped_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // I420 halves the colour planes in both directions, so an odd side does not divide evenly.
        QTest::newRow("odd width") << 15 << 8;
        QTest::newRow("odd height") << 16 << 9;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -640 << 360;
        // 8194 is even, so this row and the next are refused for their length and not for being
        // odd.
        QTest::newRow("too wide") << 8194 << 2;
        QTest::newRow("too tall") << 2 << 8194;
        // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. The sides have to be checked before
        // they are multiplied, or the buffer size would look harmless.
        QTest::newRow("overflowing") << 65536 << 65536;
    }

    void badSizesSkipped() {
        QFETCH(int, w);
        QFETCH(int, h);
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        player.frame = FakeI420::Uniform(16, 8, 1, 2, 3);
        CRenderYuv420p view;
        view.setLivePlayer(&slot);
        QVERIFY(view.getYuvFrame());
        // Only the reported size changes; the frame set above is still 16 x 8. Copying by the
        // reported size could read far past it: 8194 x 2 would mean 16388 bytes of Y where there
        // are 128.
        player.overrideSize = true;
        player.reportWidth = w;
        player.reportHeight = h;
        QVERIFY(!view.getYuvFrame());
        // One release for the good frame and one for the skipped frame.
        QCOMPARE(player.releases, 2);
        QCOMPARE(view.frameWidth(), 16);
        QCOMPARE(view.frameHeight(), 8);
    }

    // Marking a frame as pending needs no player, since updateFrame does not pull.
    void frameFlag() {
        CRenderYuv420p view;
        view.updateFrame();
        QVERIFY(view.framePending());
        view.clearFrameFlag();
        QVERIFY(!view.framePending());
    }

    // The last valid index is 63 for live views, 1 for recording views and 0 for the message view.
    // Beyond these, getting gives null and creating does nothing.
    void managerBounds() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        mgr.CreateLiveView(63);
        mgr.CreateVodView(1);
        mgr.CreateMsgView(0);
        QVERIFY(mgr.GetLiveView(63));
        QVERIFY(mgr.GetVodView(1));
        QVERIFY(mgr.GetMsgView(0));
        QVERIFY(!mgr.GetLiveView(64));
        QVERIFY(!mgr.GetVodView(2));
        QVERIFY(!mgr.GetMsgView(1));
        QVERIFY(!mgr.GetLiveView(-1));
        mgr.CreateLiveView(64);
        mgr.CreateVodView(2);
        mgr.CreateMsgView(1);
        mgr.CreateLiveView(-1);
        QVERIFY(!mgr.GetLiveView(64));
        QVERIFY(!mgr.GetVodView(2));
        QVERIFY(!mgr.GetMsgView(1));
        // A new view has no parent; whoever shows it puts it into a screen.
        QVERIFY(!mgr.GetLiveView(63)->widget()->parent());
    }

    // A replaced live view goes through deleteLater, so pointers to the old widget stay valid
    // until the event loop gets to it, while the manager already hands out the new one.
    void liveViewsAreReplacedLater() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        mgr.CreateLiveView(5);
        // A QPointer turns null when its object is destroyed, so it shows whether the old widget
        // still exists.
        QPointer<QWidget> old = mgr.GetLiveView(5)->widget();
        mgr.CreateLiveView(5);
        QVERIFY(old);
        QVERIFY(mgr.GetLiveView(5)->widget() != old.data());
        // No event loop runs inside a test, so the deferred deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QVERIFY(mgr.GetLiveView(5));
    }

    // Unlike live views, the old recording or message view is already gone when the create call
    // returns, with no events processed in between. A raw pointer kept across the call would
    // dangle.
    void otherViewsAreReplacedAtOnce() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        mgr.CreateVodView(0);
        QPointer<QWidget> oldVod = mgr.GetVodView(0)->widget();
        mgr.CreateVodView(0);
        QVERIFY(!oldVod);
        QVERIFY(mgr.GetVodView(0));

        mgr.CreateMsgView(0);
        QPointer<QWidget> oldMsg = mgr.GetMsgView(0)->widget();
        mgr.CreateMsgView(0);
        QVERIFY(!oldMsg);
        QVERIFY(mgr.GetMsgView(0));
    }

    // A screen deleted while it still holds a view takes the view with it; the manager does not
    // delete it a second time and hands out null until a new one is made.
    void viewDeletedWithItsScreen() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        mgr.CreateLiveView(9);
        {
            // The inner scope destroys the screen at its closing brace, and a QWidget deletes its
            // children along with itself.
            QWidget screen;
            mgr.GetLiveView(9)->widget()->setParent(&screen);
        }
        QVERIFY(!mgr.GetLiveView(9));
        mgr.CreateLiveView(9);
        QVERIFY(mgr.GetLiveView(9));
    }

    // The same bars as the GL view's quad, in pixels: the picture keeps its shape inside the widget.
    void rasterPictureRect_data() {
        QTest::addColumn<int>("frameW");
        QTest::addColumn<int>("frameH");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QRect>("picture");
        // The height is 800 * 1080 / 1920 = 450, and the remaining 150 pixels are split into 75
        // above and 75 below.
        QTest::newRow("bars above and below") << 1920 << 1080 << QSize(800, 600) << QRect(0, 75, 800, 450);
        // The width is 540 * 640 / 480 = 720, which leaves (1280 - 720) / 2 = 280 on each side.
        QTest::newRow("bars at the sides") << 640 << 480 << QSize(1280, 540) << QRect(280, 0, 720, 540);
        QTest::newRow("same ratio") << 1280 << 720 << QSize(640, 360) << QRect(0, 0, 640, 360);
        QTest::newRow("a pane of the 64 grid") << 640 << 360 << QSize(240, 135) << QRect(0, 0, 240, 135);
        // 133 * 640 / 360 is 236.4, cut to 236, and the two spare columns give a margin of 1 on
        // each side.
        QTest::newRow("a pixel too wide") << 640 << 360 << QSize(238, 133) << QRect(1, 0, 236, 133);
        QTest::newRow("no frame yet") << 0 << 0 << QSize(320, 200) << QRect(0, 0, 320, 200);
    }

    void rasterPictureRect() {
        QFETCH(int, frameW);
        QFETCH(int, frameH);
        QFETCH(QSize, widget);
        QFETCH(QRect, picture);
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        CRenderRaster view;
        view.setLivePlayer(&slot);
        // The "no frame yet" row skips the pull, so the view has no ratio and the picture takes
        // the whole widget.
        if (frameW > 0) {
            player.frame = FakeI420::Uniform(frameW, frameH, 100, 128, 128);
            QVERIFY(view.getYuvFrame());
        }
        // The widget's size is passed in, so the view itself need not be resized.
        QCOMPARE(view.pictureRect(widget), picture);
    }

    // The raster view's flag and pull follow the GL view's: updateFrame only marks, the pull is one
    // Acquire and one Release, a view without a source calls nothing.
    void rasterFrameFlagAndPull() {
        FakeLivePlayer player;
        ILVLivePlayer* slot = nullptr;
        CRenderRaster view;
        view.updateFrame();
        QVERIFY(view.framePending());
        view.clearFrameFlag();
        QVERIFY(!view.framePending());
        QVERIFY(!view.getYuvFrame());
        // The slot is set but still holds null, which has to behave like having no source.
        view.setLivePlayer(&slot);
        QVERIFY(!view.getYuvFrame());
        QCOMPARE(player.acquires, 0);
        slot = &player;
        player.giveNoData = true;
        QVERIFY(!view.getYuvFrame());
        QCOMPARE(player.releases, 1);
        player.giveNoData = false;
        player.frame = FakeI420::Uniform(32, 18, 1, 2, 3);
        view.updateFrame();
        QCOMPARE(player.acquires, 1);  // no pull before the paint
        QVERIFY(view.getYuvFrame());
        // Two of each by now: the pull that got no data and the one that got a frame.
        QCOMPARE(player.acquires, 2);
        QCOMPARE(player.releases, 2);
        QCOMPARE(view.frameWidth(), 32);
        QVERIFY(view.hasFrame());
    }

    void chooseRenderPath_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<int>("expected");
        // Tells whether the renderer's name has to be asked for; the test counts the calls.
        QTest::addColumn<bool>("asks");
        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        const QString hardware = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
        const int gl = int(RenderPath::Gl), raster = int(RenderPath::Raster);
        // An explicit setting beats both the forced flag and the renderer's name, so the name is
        // not asked for.
        QTest::newRow("gl, even on llvmpipe") << QByteArray("gl") << true << llvmpipe << gl << false;
        QTest::newRow("raster, even on hardware") << QByteArray("raster") << false << hardware << raster << false;
        QTest::newRow("auto on hardware") << QByteArray("auto") << false << hardware << gl << true;
        QTest::newRow("unset on hardware") << QByteArray() << false << hardware << gl << true;
        QTest::newRow("auto on llvmpipe") << QByteArray("auto") << false << llvmpipe << raster << true;
        QTest::newRow("auto on softpipe") << QByteArray() << false << QStringLiteral("softpipe") << raster << true;
        // With no setting, the forced flag decides for raster before the name is needed.
        QTest::newRow("software forced") << QByteArray() << true << hardware << raster << false;
        // An empty renderer name means that no GL context could be had, so the choice falls on
        // raster.
        QTest::newRow("no context") << QByteArray() << false << QString() << raster << true;
        QTest::newRow("unknown value is auto") << QByteArray("vulkan") << false << hardware << gl << true;
        // The setting is trimmed and compared without regard to case.
        QTest::newRow("case and blanks") << QByteArray(" Raster\n") << false << hardware << raster << false;
    }

    // The renderer's name comes in as a callback, so the choice can be tested without a GL
    // context. It is called at most once, and not at all when the setting or the forced flag has
    // already decided.
    void chooseRenderPath() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, forced);
        QFETCH(QString, renderer);
        QFETCH(int, expected);
        QFETCH(bool, asks);
        int asked = 0;
        const RenderPath path = RenderViewMgr::ChooseRenderPath(setting, forced, [&] {
            ++asked;
            return renderer;
        });
        QCOMPARE(int(path), expected);
        QCOMPARE(asked, asks ? 1 : 0);
    }

    void softwareGlForcedByTheEnvironment_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("forced");
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("1") << true;
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=true") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("true") << true;
        // The value counts, not the mere presence of the variable.
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=0") << QByteArray("LIBGL_ALWAYS_SOFTWARE") << QByteArray("0") << false;
        QTest::newRow("QT_OPENGL=software") << QByteArray("QT_OPENGL") << QByteArray("software") << true;
        QTest::newRow("QT_OPENGL=desktop") << QByteArray("QT_OPENGL") << QByteArray("desktop") << false;
    }

    void softwareGlForcedByTheEnvironment() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(bool, forced);
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. The isNull checks below use this to put back exactly what was there.
        const QByteArray savedSoftware = qgetenv("LIBGL_ALWAYS_SOFTWARE");
        const QByteArray savedQt = qgetenv("QT_OPENGL");
        // Both variables are cleared first, so a setting from the surrounding environment cannot
        // decide the row.
        qunsetenv("LIBGL_ALWAYS_SOFTWARE");
        qunsetenv("QT_OPENGL");
        qputenv(name.constData(), value);
        // The result is kept and compared after the environment is restored, because a failing
        // QCOMPARE returns at once and would skip the restoring.
        const bool got = RenderViewMgr::SoftwareGlForced();
        qunsetenv(name.constData());
        if (!savedSoftware.isNull()) qputenv("LIBGL_ALWAYS_SOFTWARE", savedSoftware);
        if (!savedQt.isNull()) qputenv("QT_OPENGL", savedQt);
        QCOMPARE(got, forced);
    }

    // Views are made for the path in force when they are made; the ones made before keep theirs.
    void managerMakesViewsOfItsPath() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        // The manager is shared with the other tests, so its path is put back at the end.
        const RenderPath saved = mgr.renderPath();
        mgr.SetRenderPath(RenderPath::Raster);
        mgr.CreateLiveView(3);
        mgr.CreateMsgView(0);
        mgr.SetRenderPath(RenderPath::Gl);
        mgr.CreateVodView(0);
        // The live and message views are checked after the switch to Gl, which shows that changing
        // the path does not remake existing views.
        QVERIFY(qobject_cast<CRenderRaster*>(mgr.GetLiveView(3)->widget()));
        QVERIFY(qobject_cast<CRenderRaster*>(mgr.GetMsgView(0)->widget()));
        QVERIFY(qobject_cast<CRenderYuv420p*>(mgr.GetVodView(0)->widget()));
        // Casting across from the widget to RenderView must give the manager's own pointer: the
        // view and its widget are one object.
        QCOMPARE(dynamic_cast<RenderView*>(mgr.GetLiveView(3)->widget()), mgr.GetLiveView(3));
        mgr.SetRenderPath(saved);
    }

    void destroyAllViews() {
        RenderViewMgr& mgr = RenderViewMgr::instance();
        mgr.CreateLiveView(1);
        mgr.CreateVodView(1);
        QPointer<QWidget> live = mgr.GetLiveView(1)->widget();
        QPointer<QWidget> vod = mgr.GetVodView(1)->widget();
        mgr.DestroyAllViews();
        // The pointers are null without any events being processed, so live views too are deleted
        // at once here, unlike when they are replaced.
        QVERIFY(!live);
        QVERIFY(!vod);
        QVERIFY(!mgr.GetLiveView(1));
        // This test makes no message view; the one left by earlier tests has to be gone as well.
        QVERIFY(!mgr.GetMsgView(0));
    }
};

KVS_TEST_MAIN(TstRender)
#include "tst_render.moc"
