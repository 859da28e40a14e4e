#pragma once

#include <QPixmap>
#include <QSize>

// The picture scaled smoothly to fit size, its aspect kept, and cut to the ellipse of the scaled picture
// (transparent outside): the round avatars.
QPixmap RoundPixmap(const QPixmap& source, const QSize& size);
