/*
 * Scales a picture and paints it through an elliptical clip onto a transparent pixmap.
 */
#include "UI/Common/RoundPixmap.h"

#include <QPainter>
#include <QPainterPath>

QPixmap RoundPixmap(const QPixmap& source, const QSize& size) {
    const QPixmap scaled = source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Takes the scaled size, which may be smaller than asked: 200 x 100 fitted to 50 x 50 gives 50
    // x 25.
    QPixmap round(scaled.size());
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(round.rect()));
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, scaled);
    painter.end();
    return round;
}
