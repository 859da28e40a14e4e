#pragma once

#include <QObject>

#include "Common/AccountRecords.h"

// Fetches the customer-service contact settings in the background for the login window.
class BL_ConfigInfo : public QObject {
    Q_OBJECT
public:
    explicit BL_ConfigInfo(QObject* parent = nullptr);

signals:
    void sig_GetCustomerConfigReponse(CustomerConfigInfo_t config);
    void sig_TokenFailLogout();

public slots:
    void slot_GetCustomerConfig();

private:
    CustomerConfigInfo_t m_config;  // the last good settings (GUI thread)
};
