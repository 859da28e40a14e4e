#pragma once
// What a picture holds: drawn and transparent pixels and the distinct colours of the drawn ones.
#include <QImage>
#include <QSet>

struct PictureContent {
    int visible = 0;      // pixels with alpha > 0
    int transparent = 0;  // pixels with alpha == 0
    int colours = 0;      // distinct ARGB values among the visible pixels
};

inline PictureContent MeasurePicture(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    PictureContent c;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0) {
                ++c.transparent;
            } else {
                ++c.visible;
                colours.insert(line[x]);
            }
        }
    }
    c.colours = colours.size();
    return c;
}
