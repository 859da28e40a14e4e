#include "UI/Common/EndProcess.h"

#include <cstdlib>

#include "Common/Log.h"

std::function<void(int)>& EndProcessHook() {
    static std::function<void(int)> endNow = [](int code) {
        google::FlushLogFiles(google::GLOG_INFO);
        std::_Exit(code);
    };
    return endNow;
}
