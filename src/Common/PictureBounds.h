#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures that come from outside (event pictures, thumbnails, avatars) are decoded only when the size
// they declare is known and within this many pixels a side: more than any thumbnail or avatar needs, and
// a bound on the memory one picture can take.
constexpr int kMaxPictureSide = 4096;

// Whether a declared picture size may be decoded.
bool PictureSizeAllowed(const QSize& declared);

// Reads the declared size first and decodes only a picture within the bound; a null image for anything
// else (no picture, unknown size, too large).
QImage DecodeBoundedPicture(const QByteArray& data);
