#include "BL/BL_ConfigInfo.h"

#include "Common/Log.h"
#include "Common/PoolTask.h"
#include "Common/RequestManage.h"

BL_ConfigInfo::BL_ConfigInfo(QObject* parent) : QObject(parent) {}

namespace {
struct ConfigOutcome {
    int result = -1;
    CustomerConfigInfo_t config;
};
}  // namespace

void BL_ConfigInfo::slot_GetCustomerConfig() {
    // The answer reaches this object only while it lives; nobody waits for a slow one.
    // The call fills a copy of the last good settings, so fields a reply lacks keep their values.
    const CustomerConfigInfo_t last = m_config;
    RunPoolTask(
        this,
        [last] {
            ConfigOutcome outcome;
            outcome.config = last;
            outcome.result = RequestManage::instance().GetCustomerConfig_External(outcome.config);
            return outcome;
        },
        [this](const ConfigOutcome& outcome) {
            if (outcome.result == 0) {
                m_config = outcome.config;
                emit sig_GetCustomerConfigReponse(outcome.config);
            } else if (outcome.result == 100475) {
                emit sig_TokenFailLogout();
                LOG(WARNING) << "BL_ConfigInfo Token Refresh fail, force logout.";
            }
        });
}
