// Renders one SVG file to a PNG or JPEG at the SVG's own size (or WxH when given).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG, settles the output size, paints into an in-memory image and encodes that to disk;
// too few arguments return 2, later failures 1.
int main(int argc, char** argv) {
    // Must precede QGuiApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: svg2png in.svg out.(png|jpg) [WxH]\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg2png: cannot read %s\n", argv[1]);
        return 1;
    }
    QSize size = renderer.defaultSize();
    if (argc > 3) {
        const QStringList wh = QString::fromLatin1(argv[3]).split('x');
        // "640x480" gives 640 by 480, while "640xabc" gives 640 by 0, since toInt() yields 0 on
        // bad text, and the isEmpty() check rejects it.
        if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    if (size.isEmpty()) {
        std::fprintf(stderr, "svg2png: %s has no size\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const bool jpeg = out.endsWith(".jpg", Qt::CaseInsensitive);
    QImage image(size, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(jpeg ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // Quality 92 applies to JPEG; -1 selects Qt's default.
    if (!image.save(out, jpeg ? "JPG" : "PNG", jpeg ? 92 : -1)) {
        std::fprintf(stderr, "svg2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
