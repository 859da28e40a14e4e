// Event pictures: a PNG drawn from the picture's name, so that every event has its own picture.
#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include "ApiPaths.h"
#include "CloudApi.h"
#include "Codes.h"
#include "Router.h"

namespace cloudsim {

namespace {

// Everything drawn comes from the SHA-1 of the name, so one name gives the same picture on each
// call. The thumb keeps the layout at a quarter of the size: unit is 10 pixels instead of 40.
QByteArray drawPicture(const QString& name, bool thumb) {
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    auto byte = [&](int i) { return static_cast<unsigned char>(hash.at(i)); };
    const QSize size = thumb ? QSize(320, 180) : QSize(1280, 720);
    QImage image(size, QImage::Format_RGB32);
    // Scales a byte from 0..255 to a hue of 0..359, the range fromHsv takes; 128 becomes 180.
    const QColor sky = QColor::fromHsv(byte(0) * 359 / 255, 90, 200);
    const QColor ground = QColor::fromHsv(byte(1) * 359 / 255, 120, 120);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), size.height() * 3 / 5), sky);
    p.fillRect(QRect(0, size.height() * 3 / 5, size.width(), size.height()), ground);
    // A few blocks at places taken from the name, and the "detected" frame around the first.
    const int unit = size.width() / 32;
    for (int i = 0; i < 4; ++i) {
        // x ends 6 units short of the right edge, which leaves room for the 3-unit block and for
        // the frame, which reaches 4 units past x. The height is 2 to 7 units.
        const int x = byte(2 + i) * (size.width() - 6 * unit) / 255;
        const int h = (2 + byte(6 + i) % 6) * unit;
        p.fillRect(QRect(x, size.height() * 3 / 5 - h, 3 * unit, h),
                   QColor::fromHsv(byte(10 + i) * 359 / 255, 60, 90));
    }
    const int fx = byte(2) * (size.width() - 6 * unit) / 255;
    p.setPen(QPen(QColor(230, 40, 40), thumb ? 2 : 6));
    p.drawRect(QRect(fx - unit, size.height() * 3 / 5 - (3 + byte(6) % 6) * unit, 5 * unit,
                     (3 + byte(6) % 6) * unit + unit));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

void addPictures(Router& router) {
    Route r;
    r.method = "GET";
    r.path = paths::kPictures;
    r.prefix = true;
    r.handler = [](Call& c) {
        // Matched after percent-decoding, so a name with an encoded slash (%2F) fails here and
        // gets the 404.
        static const QRegularExpression form("^([A-Za-z0-9._-]{1,200})\\.png$");
        // substr throws when the path is shorter than kPictures, so the handler relies on being
        // called only for paths under it.
        const QString rest = QUrl::fromPercentEncoding(
            QByteArray::fromStdString(c.req.path.substr(std::string(paths::kPictures).size())));
        const auto m = form.match(rest);
        if (!m.hasMatch()) {
            Reply r = envelope(codes::kNotFound, "not found");
            r.status = 404;
            return r;
        }
        Reply reply;
        reply.body = drawPicture(m.captured(1), c.query("size") == "thumb").toStdString();
        reply.contentType = "image/png";
        return reply;
    };
    router.add(std::move(r));
}

}  // namespace cloudsim
