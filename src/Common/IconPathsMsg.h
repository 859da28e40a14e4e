#pragma once

// Icon paths of the message page and its pager (beyond the shared set; the calendar's are the
// playback page's).
#include <QString>
#include <QStringList>

inline const QString ICON_MSG_REFRESH = QStringLiteral(":/img/icon/mainWindow/Msg/whiteRefresh.png");
inline const QString ICON_MSG_PAGE_LEFT = QStringLiteral(":/img/icon/mainWindow/Msg/PageLeft.png");
inline const QString ICON_MSG_PAGE_RIGHT = QStringLiteral(":/img/icon/mainWindow/Msg/PageRight.png");

inline const QStringList& MsgIconPaths() {
    static const QStringList paths = {
        ICON_MSG_REFRESH,
        ICON_MSG_PAGE_LEFT,
        ICON_MSG_PAGE_RIGHT,
    };
    return paths;
}
