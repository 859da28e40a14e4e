#pragma once
// The colours the YUV renderer's shader gives: no range expansion, R = Y + 1.13983 V,
// G = Y - 0.39465 U - 0.58060 V, B = Y + 2.03211 U; and the colour a device of the media stand-in shows.
#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lvmedia_sim.h"

inline QColor ShaderColour(int y, int u, int v) {
    const double yy = y / 255.0;
    const double uu = u / 255.0 - 0.5;
    const double vv = v / 255.0 - 0.5;
    auto c = [](double x) { return int(std::lround(std::min(1.0, std::max(0.0, x)) * 255.0)); };
    return QColor(c(yy + 1.13983 * vv), c(yy - 0.39465 * uu - 0.58060 * vv), c(yy + 2.03211 * uu));
}

inline QColor DeviceColour(const QString& iotId) {
    int y = 0, u = 0, v = 0;
    lvsim::deviceYuv(iotId.toStdString(), &y, &u, &v);
    return ShaderColour(y, u, v);
}

// Sum of the channel differences.
inline int ColourDistance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
