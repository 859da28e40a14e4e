#pragma once

// Icon paths of the login window's dialogs (beyond the shared set).
#include <QString>
#include <QStringList>

inline const QStringList& LoginDialogIconPaths() {
    static const QStringList paths = {};
    return paths;
}
