#pragma once

// Icon paths of the login window and its pages (beyond the shared set).
#include <QString>
#include <QStringList>

// Title-bar buttons of the login window.
inline const QString ICON_LOGINWIN_MIN = QStringLiteral(":/img/icon/Login/min.png");
inline const QString ICON_LOGINWIN_MAX = QStringLiteral(":/img/icon/Login/max.png");
inline const QString ICON_LOGINWIN_CLOSE = QStringLiteral(":/img/icon/Login/close.png");

inline const QStringList& LoginIconPaths() {
    static const QStringList paths = {
        ICON_LOGINWIN_MIN,
        ICON_LOGINWIN_MAX,
        ICON_LOGINWIN_CLOSE,
    };
    return paths;
}
