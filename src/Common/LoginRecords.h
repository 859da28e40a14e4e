#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One remembered sign-in. The password is clear text only while in memory.
struct LoginRecord_t {
    int index = -1;  // calling code of the account's country; -1 for none
    QString region;
    QString key;    // phone number or e-mail address
    QString value;  // password
    QString head;   // path of the cached profile photo
};

// The remembered sign-in handed to the login window.
struct LoggedInfo_t {
    int index = -1;
    QString region;
    QString key;
    QString value;
    QString head;
    QVector<LoginRecord_t> records;
};

Q_DECLARE_METATYPE(LoggedInfo_t)
