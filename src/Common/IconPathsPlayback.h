#pragma once

// Icon paths of the playback page: the time-line cursor, the calendar, the pane notices. The bar's
// button icons come with the push-button state table; the tips' refresh and retry pictures are
// ICON_PLAYBACK_* of the shared set.
#include <QString>
#include <QStringList>

inline const QString ICON_PLAYBACK_CURSOR = QStringLiteral(":/img/icon/mainWindow/playback/cursor.png");
inline const QString ICON_PLAYBACK_CALENDAR_ICON =
    QStringLiteral(":/img/icon/mainWindow/playback/CalendarIcon.png");
inline const QString ICON_PLAYBACK_ARROW_LEFT = QStringLiteral(":/img/icon/mainWindow/playback/arrow_left.png");
inline const QString ICON_PLAYBACK_ARROW_RIGHT =
    QStringLiteral(":/img/icon/mainWindow/playback/arrow_right.png");
inline const QString ICON_PLAYBACK_WHY = QStringLiteral(":/img/icon/mainWindow/playback/why.png");

// Pictures of this area's own (beyond the shared set and the other areas' lists).
inline const QStringList& PlaybackIconPaths() {
    static const QStringList paths = {ICON_PLAYBACK_CURSOR, ICON_PLAYBACK_CALENDAR_ICON, ICON_PLAYBACK_ARROW_LEFT,
                                      ICON_PLAYBACK_ARROW_RIGHT, ICON_PLAYBACK_WHY};
    return paths;
}
