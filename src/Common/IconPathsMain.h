#pragma once

// Icon paths of the main window's menu bar (beyond the shared set).
#include <QString>
#include <QStringList>

inline const QString ICON_MAIN_SERVICE = QStringLiteral(":/img/icon/mainWindow/Service.png");
inline const QString ICON_MAIN_MIN = QStringLiteral(":/img/icon/mainWindow/min.png");
inline const QString ICON_MAIN_CLOSE = QStringLiteral(":/img/icon/mainWindow/close.png");

inline const QStringList& MainIconPaths() {
    static const QStringList paths = {
        ICON_MAIN_SERVICE,
        ICON_MAIN_MIN,
        ICON_MAIN_CLOSE,
    };
    return paths;
}
