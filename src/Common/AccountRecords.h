#pragma once

#include <QMetaType>
#include <QString>

// The signed-in user's profile as the cloud returns it.
struct AccountInfo_t {
    QString avatar;
    QString name;
    QString uid;
    QString phone;
    QString email;
    QString country_code;
    int terminal_manage = 0;
    QString identity_id;
};

// The upgrade offer: upgrade_rule_code 1 forced, 2 or 3 optional, anything else none.
struct VersionUpgradeInfo_t {
    QString soft_ver;
    QString soft_url;
    QString soft_hash;
    int upgrade_rule_code = 0;
    QString description;
};

// Customer-service contact settings: onlineCustomer 1 or 2 selects a chat page; status 2 shows the
// phone number or e-mail address.
struct CustomerConfigInfo_t {
    int onlineCustomerStatus = 0;
    int onlineCustomer = 0;
    int phoneCustomerStatus = 0;
    QString phoneCustomer;
    int emailCustomerStatus = 0;
    QString emailCustomer;
};

Q_DECLARE_METATYPE(AccountInfo_t)
Q_DECLARE_METATYPE(CustomerConfigInfo_t)
