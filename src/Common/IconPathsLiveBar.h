#pragma once

// Icon paths of the live bar, the PTZ panel and the live pop-ups (beyond the shared set). The bar's button
// icons come with the push-button state table; the PTZ pad and speed pictures are ICON_PTZ_* of the
// shared set, the close button of the pop-ups is the sign-in window's close icon.
#include <QString>
#include <QStringList>

// Background of the live bar.
inline const QString ICON_LIVEBAR_BACKGROUND =
    QStringLiteral(":/img/icon/mainWindow/playback/vodBackground.png");

inline const QStringList& LiveBarIconPaths() {
    static const QStringList paths = {ICON_LIVEBAR_BACKGROUND};
    return paths;
}
