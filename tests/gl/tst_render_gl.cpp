// The YUV renderer drawing for real: colours of the conversion, black bars, texture updates, the pull per
// paint, a broken shader and a new GL context.
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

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

// One shown view with its own fake player.
struct Fixture {
    FakeLivePlayer player;
    ILVLivePlayer* slot = &player;
    std::unique_ptr<CRenderYuv420p> view = std::make_unique<CRenderYuv420p>();

    bool show(int w, int h) {
        view->setLivePlayer(&slot);
        view->resize(w, h);
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    QImage draw() {
        view->updateFrame();
        return view->grabFramebuffer();
    }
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
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::newRow("grey") << 128 << 128 << 128;
        QTest::newRow("black") << 0 << 128 << 128;
        QTest::newRow("white") << 255 << 128 << 128;
        QTest::newRow("reddish") << 110 << 90 << 200;
        QTest::newRow("bluish") << 100 << 190 << 100;
        QTest::newRow("greenish") << 150 << 60 << 60;
        QTest::newRow("clamped") << 235 << 240 << 16;
    }

    void colours() {
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        Fixture f;
        f.player.frame = FakeI420::Uniform(64, 36, uint8_t(y), uint8_t(u), uint8_t(v));
        QVERIFY(f.show(160, 90));
        QVERIFY(f.view->programReady());
        const QImage image = f.draw();
        const QColor expected = ShaderColour(y, u, v);
        for (const QPoint p : {QPoint(80, 45), QPoint(5, 5), QPoint(154, 84)}) {
            const QColor got = image.pixelColor(p);
            QVERIFY2(Near(got, expected), qPrintable(Describe(got) + " expected " + Describe(expected)));
        }
    }

    // Picture wider than the widget: bars above and below; narrower: bars left and right.
    void letterbox_data() {
        QTest::addColumn<int>("frameW");
        QTest::addColumn<int>("frameH");
        QTest::addColumn<int>("wndW");
        QTest::addColumn<int>("wndH");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("bars above and below") << 1920 << 1080 << 200 << 150 << QRect(0, 19, 200, 112);
        QTest::newRow("bars at the sides") << 640 << 480 << 320 << 135 << QRect(70, 0, 180, 135);
        QTest::newRow("no bars") << 1280 << 720 << 320 << 180 << QRect(0, 0, 320, 180);
    }

    void letterbox() {
        QFETCH(int, frameW);
        QFETCH(int, frameH);
        QFETCH(int, wndW);
        QFETCH(int, wndH);
        QFETCH(QRect, picture);
        Fixture f;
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
    void framesUpdateTextures() {
        Fixture f;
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
    void orientation() {
        Fixture f;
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
    void onePullPerPaint() {
        Fixture f;
        f.player.frame = FakeI420::Uniform(64, 36, 120, 80, 170);
        QVERIFY(f.show(160, 90));
        QCoreApplication::processEvents();
        const int before = f.player.acquires;
        f.view->updateFrame();
        f.view->updateFrame();
        f.view->updateFrame();
        QImage image = f.view->grabFramebuffer();
        QCOMPARE(f.player.acquires, before + 1);
        QCOMPARE(f.player.releases, f.player.acquires);
        QVERIFY(!f.view->framePending());

        image = f.view->grabFramebuffer();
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
        f.view->makeCurrent();
        QVERIFY(!f.view->initShaders(bad.fileName(), QStringLiteral(":/opengl/shader/yuv420p.frag")));
        f.view->doneCurrent();
        QVERIFY(errors.lines().join('\n').contains("VS Compile ERROR:"));
        QVERIFY(!f.view->programReady());

        const quint64 draws = f.view->drawCount();
        const QImage image = f.draw();
        QCOMPARE(f.view->drawCount(), draws);
        QVERIFY(IsBlack(image.pixelColor(80, 45)));
    }

    // Moving the view into another window gives it a new context: the old textures go with the old
    // context and the last frame is drawn again from the view's own copy, without a new pull.
    void newContextRedrawsLastFrame() {
        FakeLivePlayer player;
        ILVLivePlayer* slot = &player;
        player.frame = FakeI420::Uniform(64, 36, 140, 70, 190);

        QWidget first;
        auto* firstLayout = new QVBoxLayout(&first);
        firstLayout->setContentsMargins(0, 0, 0, 0);
        auto* view = new CRenderYuv420p;
        view->setLivePlayer(&slot);
        firstLayout->addWidget(view);
        first.resize(160, 90);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        view->updateFrame();
        QVERIFY(Near(view->grabFramebuffer().pixelColor(80, 45), ShaderColour(140, 70, 190)));
        const int pulls = player.acquires;

        QWidget second;
        auto* secondLayout = new QVBoxLayout(&second);
        secondLayout->setContentsMargins(0, 0, 0, 0);
        firstLayout->removeWidget(view);
        view->setParent(nullptr);
        secondLayout->addWidget(view);
        second.resize(160, 90);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        const QImage image = view->grabFramebuffer();
        QVERIFY(view->glReady());
        QCOMPARE(player.acquires, pulls);
        QVERIFY2(Near(image.pixelColor(80, 45), ShaderColour(140, 70, 190)),
                 qPrintable(Describe(image.pixelColor(80, 45))));
    }
};

KVS_TEST_MAIN(TstRenderGl)
#include "tst_render_gl.moc"
