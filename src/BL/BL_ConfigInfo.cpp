#include "BL/BL_ConfigInfo.h"

#include <QtConcurrent>

#include "Common/Log.h"
#include "Common/RequestManage.h"

BL_ConfigInfo::BL_ConfigInfo(QObject* parent) : QObject(parent) {}

void BL_ConfigInfo::slot_GetCustomerConfig() {
    QtConcurrent::run([this] {
        CustomerConfigInfo_t config;
        const int result = RequestManage::instance().GetCustomerConfig_External(config);
        if (result == 0) {
            emit sig_GetCustomerConfigReponse(config);
        } else if (result == 100475) {
            emit sig_TokenFailLogout();
            LOG(WARNING) << "BL_ConfigInfo Token Refresh fail, force logout.";
        }
    });
}
