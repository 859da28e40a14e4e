#pragma once

#include "lvmedia.h"

// The player and the intercom callback interfaces both declare onError(const LVErrorInfo_t&, long). A
// class that implements both would get one body for the two; these adapters give each interface its own.

class LVPlayerCallbackAdapter : public ILVPlayerCallback {
public:
    void onError(const LVErrorInfo_t& error, long userIndex) final { onPlayerError(error, userIndex); }

protected:
    virtual void onPlayerError(const LVErrorInfo_t& error, long userIndex) = 0;
};

class LVIntercomCallbackAdapter : public ILVLiveIntercomCallback {
public:
    void onError(const LVErrorInfo_t& error, long userIndex) final { onInterComError(error, userIndex); }

protected:
    virtual void onInterComError(const LVErrorInfo_t& error, long userIndex) = 0;
};
