#pragma once

#include <QMutex>
#include <QString>

#include "Common/LoginRecords.h"

// Keeps the last successful sign-in in "<data>/config/configData.json". The account and the password
// are stored in the field encoding; the password is protected per user before it is encoded.
class EncrptyUserConfig {
public:
    static EncrptyUserConfig& instance();

    // Returns whether the file was written.
    bool SaveUserConfig(LoginRecord_t record);
    LoggedInfo_t LoadUserConfig();

    // The fields as stored: account and password still encoded.
    LoggedInfo_t ReadFile();
    bool WriteFile(const LoginRecord_t& encoded);

    QString FilePath() const;

private:
    EncrptyUserConfig() = default;
    QString ProtectPassword(const QString& password) const;
    QString RecoverPassword(const QString& stored) const;

    QMutex m_mutex;
};
