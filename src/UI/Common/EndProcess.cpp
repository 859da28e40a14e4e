/*
 * Ends the process through a replaceable function, after flushing the log.
 */
#include "UI/Common/EndProcess.h"

#include <cstdlib>

#include "Common/Log.h"

void EndProcessNow(int code) {
    // _Exit runs no destructors or exit handlers, so log lines still buffered would be lost
    // without this.
    google::FlushLogFiles(google::GLOG_INFO);
    std::_Exit(code);
}

std::function<void(int)>& EndProcessHook() {
    static std::function<void(int)> endNow = EndProcessNow;
    return endNow;
}
