/*
 * Gives each picture a constant holding its Qt resource path and returns the same constants as one
 * list, built on the first call; a new constant must be added to the list by hand.
 */
#pragma once

// Icon paths of the message page, its pager and its calendar (beyond the shared set).
#include <QString>
#include <QStringList>

inline const QString ICON_MSG_REFRESH = QStringLiteral(":/img/icon/mainWindow/Msg/whiteRefresh.png");
inline const QString ICON_MSG_PAGE_LEFT = QStringLiteral(":/img/icon/mainWindow/Msg/PageLeft.png");
inline const QString ICON_MSG_PAGE_RIGHT = QStringLiteral(":/img/icon/mainWindow/Msg/PageRight.png");
// The date and arrow paths name the same files as the playback page's calendar constants.
inline const QString ICON_MSG_DATE = QStringLiteral(":/img/icon/mainWindow/playback/CalendarIcon.png");
inline const QString ICON_CALENDAR_PREV = QStringLiteral(":/img/icon/mainWindow/playback/arrow_left.png");
inline const QString ICON_CALENDAR_NEXT = QStringLiteral(":/img/icon/mainWindow/playback/arrow_right.png");

inline const QStringList& MsgIconPaths() {
    static const QStringList paths = {
        ICON_MSG_REFRESH, ICON_MSG_PAGE_LEFT, ICON_MSG_PAGE_RIGHT,
        ICON_MSG_DATE,    ICON_CALENDAR_PREV, ICON_CALENDAR_NEXT,
    };
    return paths;
}
