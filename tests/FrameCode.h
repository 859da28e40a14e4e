#pragma once
// The media second that a render view's picture carries in its block code.
#include <QImage>

#include "Common/RenderView.h"
#include "lvmedia_sim.h"

// The media second of the day (UTC) the view shows, or -1 when it is hidden or the code is unclear.
inline qint64 ShownMediaSecond(RenderView* view) {
    if (!view || !view->widget()->isVisible()) return -1;
    QImage image = view->grabPicture();
    // The 16:9 picture keeps its shape: cut away the bars around it.
    const int w = image.width(), h = image.height();
    if (w * 9 < h * 16)
        image = image.copy(0, (h - w * 9 / 16) / 2, w, w * 9 / 16);
    else if (w * 9 > h * 16)
        image = image.copy((w - h * 16 / 9) / 2, 0, h * 16 / 9, h);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int frameNo = -1;
    int64_t seconds = -1;
    if (!lvsim::decodeBlockCode(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(), &frameNo,
                                &seconds))
        return -1;
    return seconds;
}
