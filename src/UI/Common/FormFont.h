#pragma once

#include <QFont>

// The base font with the family the forms name ("微软雅黑", substituted on this platform), and the point
// size when one is given.
inline QFont YaHeiFont(const QFont& base, int pointSize = -1) {
    QFont font = base;
    font.setFamily(QStringLiteral("微软雅黑"));
    if (pointSize > 0) font.setPointSize(pointSize);
    return font;
}
