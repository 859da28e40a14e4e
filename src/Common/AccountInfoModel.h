#pragma once

#include <QMutex>
#include <QMutexLocker>

#include "Common/AccountRecords.h"
#include "Common/SingletonTemplate.h"

// The profile of the account now signed in; replaced whole after each successful profile fetch.
class AccountInfoModel : public SingletonTemplate<AccountInfoModel> {
    friend class SingletonTemplate<AccountInfoModel>;

public:
    AccountInfo_t GetAccountInfo() const {
        QMutexLocker lock(&m_mutex);
        return m_info;
    }
    void SetAccountInfo(const AccountInfo_t& info) {
        QMutexLocker lock(&m_mutex);
        m_info = info;
    }

private:
    AccountInfoModel() = default;
    mutable QMutex m_mutex;
    AccountInfo_t m_info;
};
