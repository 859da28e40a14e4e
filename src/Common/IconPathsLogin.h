#pragma once

// Icon paths of the login window and its pages (beyond the shared set).
#include <QString>
#include <QStringList>

inline const QStringList& LoginIconPaths() {
    static const QStringList paths = {};
    return paths;
}
