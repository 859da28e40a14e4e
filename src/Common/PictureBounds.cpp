/*
 * The same size check runs twice, on the size in the picture's header before pixels are decoded
 * and on the finished image, and each failure ends in a null image.
 */
#include "Common/PictureBounds.h"

#include <QBuffer>
#include <QImageReader>

#include "Common/Log.h"

// 4096x1 passes; 4097x1 and 0x10 do not.
bool PictureSizeAllowed(const QSize& declared) {
    return declared.isValid() && !declared.isEmpty() && declared.width() <= kMaxPictureSide &&
           declared.height() <= kMaxPictureSide;
}

QImage DecodeBoundedPicture(const QByteArray& data) {
    if (data.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return QImage();
    // Invalid when the format can't tell its size without decoding, and so refused below.
    const QSize declared = reader.size();
    if (!PictureSizeAllowed(declared)) {
        LOG(WARNING) << "Picture refused, declared size " << declared.width() << "x" << declared.height();
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) return QImage();
    // A picture that turns out larger than it said is refused all the same.
    if (!PictureSizeAllowed(image.size())) return QImage();
    return image;
}
