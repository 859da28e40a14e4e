#pragma once

// Icon paths of the login window's dialogs (beyond the shared set).
#include <QString>
#include <QStringList>

// Customer-service window: open the chat page, copy the e-mail address, copy the phone number
inline const QString ICON_LOGIN_RIGHT_ARROW = QStringLiteral(":/img/icon/Login/rightArrow.png");
inline const QString ICON_LOGIN_COPY = QStringLiteral(":/img/icon/Login/copy.png");
inline const QString ICON_COPY = QStringLiteral(":/img/icon/mainWindow/copy.png");
// Close button of the version-low and account-merge notices
inline const QString ICON_DEVICEMANAGE_CLOSE = QStringLiteral(":/img/icon/mainWindow/devicemanage/close.png");

inline const QStringList& LoginDialogIconPaths() {
    static const QStringList paths = {ICON_LOGIN_RIGHT_ARROW, ICON_LOGIN_COPY, ICON_COPY,
                                      ICON_DEVICEMANAGE_CLOSE};
    return paths;
}
