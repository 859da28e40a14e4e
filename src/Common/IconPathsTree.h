#pragma once

// Icon paths of the device-tree panel (beyond the shared set).
#include <QString>
#include <QStringList>

inline const QString ICON_TREE_REFRESH = QStringLiteral(":/img/icon/mainWindow/refresh.png");

inline const QStringList& TreeIconPaths() {
    static const QStringList paths = {
        ICON_TREE_REFRESH,
    };
    return paths;
}
