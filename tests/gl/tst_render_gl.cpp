// The render views drawing for real, the GL view and the raster view alike: colours of the conversion,
// black bars, frame updates, the pull per paint; for the GL view also a broken shader and a new GL context.
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Common/CRenderRaster.h"
#include "Common/CRenderYuv420p.h"
#include "FakeYuvPlayer.h"
#include "LogCapture.h"
#include "ShaderColour.h"
#include "TestSupport.h"

namespace {

bool Near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString Describe(const QColor& c) {
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

bool IsBlack(const QColor& c) { return c.red() <= 2 && c.green() <= 2 && c.blue() <= 2; }

enum Path { Gl, Raster };

RenderView* MakeView(int path) {
    if (path == Raster) return new CRenderRaster;
    return new CRenderYuv420p;
}

// The rows of a test for both views.
void AddPathColumn() { QTest::addColumn<int>("path"); }
void AddPathRows() {
    AddPathColumn();
    QTest::newRow("gl") << int(Gl);
    QTest::newRow("raster") << int(Raster);
}

// One shown view with its own fake player.
struct Fixture {
    explicit Fixture(int path = Gl) : view(MakeView(path)), widget(view->widget()) {}
    ~Fixture() { delete widget; }

    FakeLivePlayer player;
    ILVLivePlayer* slot = &player;
    RenderView* view;
    QWidget* widget;

    bool show(int w, int h) {
        view->setLivePlayer(&slot);
        widget->resize(w, h);
        widget->show();
        return QTest::qWaitForWindowExposed(widget);
    }
    QImage draw() {
        view->updateFrame();
        return view->grabPicture();
    }
    CRenderYuv420p* gl() const { return qobject_cast<CRenderYuv420p*>(widget); }
};

}  // namespace

class TstRenderGl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QOpenGLContext context;
        QVERIFY2(context.create(), "an OpenGL context is needed for these tests");
    }

    void colours_data() {
        AddPathColumn();
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        for (const int path : {Gl, Raster}) {
            const char* p = path == Gl ? "gl" : "raster";
            QTest::addRow("grey, %s", p) << path << 128 << 128 << 128;
            QTest::addRow("black, %s", p) << path << 0 << 128 << 128;
            QTest::addRow("white, %s", p) << path << 255 << 128 << 128;
            QTest::addRow("reddish, %s", p) << path << 110 << 90 << 200;
            QTest::addRow("bluish, %s", p) << path << 100 << 190 << 100;
            QTest::addRow("greenish, %s", p) << path << 150 << 60 << 60;
            QTest::addRow("clamped, %s", p) << path << 235 << 240 << 16;
        }
    }

    void colours() {
        QFETCH(int, path);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        Fixture f(path);
        f.player.frame = FakeI420::Uniform(64, 36, uint8_t(y), uint8_t(u), uint8_t(v));
        QVERIFY(f.show(160, 90));
        if (path == Gl) QVERIFY(f.gl()->programReady());
        const QImage image = f.draw();
        const QColor expected = ShaderColour(y, u, v);
        for (const QPoint p : {QPoint(80, 45), QPoint(5, 5), QPoint(154, 84)}) {
            const QColor got = image.pixelColor(p);
            QVERIFY2(Near(got, expected), qPrintable(Describe(got) + " expected " + Describe(expected)));
        }
    }

    // Picture wider than the widget: bars above and below; narrower: bars left and right.
    void letterbox_data() {
        AddPathColumn();
        QTest::addColumn<int>("frameW");
        QTest::addColumn<int>("frameH");
        QTest::addColumn<int>("wndW");
        QTest::addColumn<int>("wndH");
        QTest::addColumn<QRect>("picture");
        for (const int path : {Gl, Raster}) {
            const char* p = path == Gl ? "gl" : "raster";
            QTest::addRow("bars above and below, %s", p) << path << 1920 << 1080 << 200 << 150 << QRect(0, 19, 200, 112);
            QTest::addRow("bars at the sides, %s", p) << path << 640 << 480 << 320 << 135 << QRect(70, 0, 180, 135);
            QTest::addRow("no bars, %s", p) << path << 1280 << 720 << 320 << 180 << QRect(0, 0, 320, 180);
        }
    }

    void letterbox() {
        QFETCH(int, path);
        QFETCH(int, frameW);
        QFETCH(int, frameH);
        QFETCH(int, wndW);
        QFETCH(int, wndH);
        QFETCH(QRect, picture);
        Fixture f(path);
        f.player.frame = FakeI420::Uniform(frameW, frameH, 180, 60, 200);
        QVERIFY(f.show(wndW, wndH));
        const QImage image = f.draw();
        QCOMPARE(image.size(), QSize(wndW, wndH));
        const QColor colour = ShaderColour(180, 60, 200);
        // Inside the picture, two pixels in from its edges.
        const QRect inner = picture.adjusted(2, 2, -2, -2);
        for (const QPoint p : {inner.topLeft(), inner.bottomRight(), inner.center()}) {
            QVERIFY2(Near(image.pixelColor(p), colour), qPrintable(Describe(image.pixelColor(p))));
        }
        // Outside it, two pixels away: black bars.
        if (picture.top() > 0) {
            QVERIFY(IsBlack(image.pixelColor(wndW / 2, picture.top() - 3)));
            QVERIFY(IsBlack(image.pixelColor(wndW / 2, picture.bottom() + 3)));
            QVERIFY(IsBlack(image.pixelColor(wndW / 2, 0)));
        }
        if (picture.left() > 0) {
            QVERIFY(IsBlack(image.pixelColor(picture.left() - 3, wndH / 2)));
            QVERIFY(IsBlack(image.pixelColor(picture.right() + 3, wndH / 2)));
            QVERIFY(IsBlack(image.pixelColor(0, wndH / 2)));
        }
    }

    // Same size: the new frame replaces the texture contents; a new size reallocates and refits.
    void framesUpdateTextures_data() { AddPathRows(); }
    void framesUpdateTextures() {
        QFETCH(int, path);
        Fixture f(path);
        f.player.frame = FakeI420::Uniform(64, 36, 60, 200, 90);
        QVERIFY(f.show(160, 90));
        QVERIFY(Near(f.draw().pixelColor(80, 45), ShaderColour(60, 200, 90)));

        f.player.frame = FakeI420::Uniform(64, 36, 200, 100, 150);
        QVERIFY(Near(f.draw().pixelColor(80, 45), ShaderColour(200, 100, 150)));

        f.player.frame = FakeI420::Uniform(40, 40, 90, 128, 220);  // square: bars at the sides
        const QImage image = f.draw();
        QCOMPARE(f.view->frameWidth(), 40);
        QVERIFY(Near(image.pixelColor(80, 45), ShaderColour(90, 128, 220)));
        QVERIFY(IsBlack(image.pixelColor(10, 45)));
        QCOMPARE(f.player.pinned, 0);
    }

    // A picture drawn into the Y plane lands at the same place on screen, the first row at the top.
    void orientation_data() { AddPathRows(); }
    void orientation() {
        QFETCH(int, path);
        Fixture f(path);
        f.player.frame = FakeI420::Uniform(64, 36, 16, 128, 128);
        for (int row = 0; row < 18; ++row) {
            std::memset(f.player.frame.bytes.data() + row * 64, 235, 32);  // top-left quarter bright
        }
        QVERIFY(f.show(128, 72));
        const QImage image = f.draw();
        QVERIFY(image.pixelColor(20, 10).red() > 200);
        QVERIFY(image.pixelColor(100, 10).red() < 40);
        QVERIFY(image.pixelColor(20, 60).red() < 40);
    }

    // However many repaint requests come, one paint pulls one frame; a paint without a request pulls
    // nothing and shows the last frame again.
    void onePullPerPaint_data() { AddPathRows(); }
    void onePullPerPaint() {
        QFETCH(int, path);
        Fixture f(path);
        f.player.frame = FakeI420::Uniform(64, 36, 120, 80, 170);
        QVERIFY(f.show(160, 90));
        QCoreApplication::processEvents();
        const int before = f.player.acquires;
        f.view->updateFrame();
        f.view->updateFrame();
        f.view->updateFrame();
        QImage image = f.view->grabPicture();
        QCOMPARE(f.player.acquires, before + 1);
        QCOMPARE(f.player.releases, f.player.acquires);
        QVERIFY(!f.view->framePending());

        image = f.view->grabPicture();
        QCOMPARE(f.player.acquires, before + 1);
        QVERIFY(Near(image.pixelColor(80, 45), ShaderColour(120, 80, 170)));
    }

    // A shader that does not compile is reported at ERROR level and nothing is drawn with it.
    void brokenShaderDrawsNothing() {
        QTemporaryDir dir;
        QFile bad(dir.filePath("bad.vert"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(
            "#version 110\nattribute vec4 attr_position;\nvoid main(void) { gl_Position = undefined_thing; "
            "}\n");
        bad.close();

        Fixture f;
        f.player.frame = FakeI420::Uniform(64, 36, 200, 128, 128);
        QVERIFY(f.show(160, 90));
        QVERIFY(Near(f.draw().pixelColor(80, 45), ShaderColour(200, 128, 128)));

        ErrorCapture errors;
        f.gl()->makeCurrent();
        QVERIFY(!f.gl()->initShaders(bad.fileName(), QStringLiteral(":/opengl/shader/yuv420p.frag")));
        f.gl()->doneCurrent();
        QVERIFY(errors.lines().join('\n').contains("VS Compile ERROR:"));
        QVERIFY(!f.gl()->programReady());

        const quint64 draws = f.view->drawCount();
        const QImage image = f.draw();
        QCOMPARE(f.view->drawCount(), draws);
        QVERIFY(IsBlack(image.pixelColor(80, 45)));
    }

    // Moving the view into another window (as full screen does) draws the last frame again from the
    // view's own copy, without a new pull; the GL view does it in a new context, without the old textures.
    void newWindowRedrawsLastFrame_data() { AddPathRows(); }
    void newWindowRedrawsLastFrame() {
        QFETCH(int, path);
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        player.frame = FakeI420::Uniform(64, 36, 140, 70, 190);

        QWidget first;
        auto* firstLayout = new QVBoxLayout(&first);
        firstLayout->setContentsMargins(0, 0, 0, 0);
        RenderView* view = MakeView(path);
        view->setLivePlayer(&slot);
        firstLayout->addWidget(view->widget());
        first.resize(160, 90);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        view->updateFrame();
        QVERIFY(Near(view->grabPicture().pixelColor(80, 45), ShaderColour(140, 70, 190)));
        const int pulls = player.acquires;

        QWidget second;
        auto* secondLayout = new QVBoxLayout(&second);
        secondLayout->setContentsMargins(0, 0, 0, 0);
        firstLayout->removeWidget(view->widget());
        view->widget()->setParent(nullptr);
        secondLayout->addWidget(view->widget());
        second.resize(320, 180);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        const QImage image = view->grabPicture();
        if (auto* gl = qobject_cast<CRenderYuv420p*>(view->widget())) QVERIFY(gl->glReady());
        QCOMPARE(player.acquires, pulls);
        QCOMPARE(image.size(), QSize(320, 180));
        QVERIFY2(Near(image.pixelColor(160, 90), ShaderColour(140, 70, 190)),
                 qPrintable(Describe(image.pixelColor(160, 90))));
    }
};

KVS_TEST_MAIN(TstRenderGl)
#include "tst_render_gl.moc"
