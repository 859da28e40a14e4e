#pragma once

// Icon paths of the live panes, their overlays and the capture and full-screen notices. The pictures
// they use all belong to the shared set or to another screen area's list, so the list below, which
// holds only pictures of this area's own, is empty; the constants name them for the panes' code.
#include <QString>
#include <QStringList>

inline const QString ICON_LIVEPANE_RETRY = QStringLiteral(":/img/icon/mainWindow/refresh.png");
inline const QString ICON_LIVEPANE_MASK = QStringLiteral(":/img/icon/Login/eyeoff.png");
inline const QString ICON_LIVEPANE_CLOSE = QStringLiteral(":/img/icon/Login/close.png");
inline const QString ICON_LIVEPANE_PHOTO_FAIL = QStringLiteral(":/img/icon/mainWindow/play/PhotoFail.png");
inline const QString ICON_LIVEPANE_RECORD_FAIL = QStringLiteral(":/img/icon/mainWindow/play/RecordFail.png");

// Every icon constant above, for checks that they exist in the resource file.
inline const QStringList& LivePaneIconConstants() {
    static const QStringList paths = {ICON_LIVEPANE_RETRY, ICON_LIVEPANE_MASK, ICON_LIVEPANE_CLOSE,
                                      ICON_LIVEPANE_PHOTO_FAIL, ICON_LIVEPANE_RECORD_FAIL};
    return paths;
}

// Pictures of this area's own (beyond the shared set and the other areas' lists).
inline const QStringList& LivePaneIconPaths() {
    static const QStringList paths = {};
    return paths;
}
