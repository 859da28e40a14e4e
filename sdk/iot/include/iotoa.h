#pragma once

#include <string>

// Sign-in to the device cloud with the authorisation code of the maker's cloud.
struct LVUserInfo {
    std::string phone;
    std::string loginId;
    std::string loginName;
    std::string identityId;
};

class IIotOaInitCallback {
public:
    virtual ~IIotOaInitCallback() = default;
    virtual void onInitSuccess() = 0;
    virtual void onInitFailure(int code, std::string message) = 0;
    virtual void onInitProgress(int percent) = 0;
};

class IIotOaCallback {
public:
    virtual ~IIotOaCallback() = default;
    virtual void onSuccess(std::string requestId) = 0;
    virtual void onFailure(std::string requestId, int code, std::string error, std::string localizedMessage) = 0;
};

class IIotOaUserInfoCallback {
public:
    virtual ~IIotOaUserInfoCallback() = default;
    virtual void onUserInfo(std::string requestId, LVUserInfo info) = 0;
    virtual void onFailure(std::string requestId, int code, std::string error, std::string localizedMessage) = 0;
};

class IIotOpenAccount {
public:
    virtual ~IIotOpenAccount() = default;
    virtual void init(IIotOaInitCallback* callback) = 0;
    // Starts a sign-in; the answer reaches callback later, on a library thread, with the returned id.
    virtual std::string loginWithAuthCode(std::string authCode, IIotOaCallback* callback) = 0;
    virtual std::string getUserInfo(IIotOaUserInfoCallback* callback) = 0;
    virtual void logout() = 0;
    virtual bool isLogin() = 0;
};

extern "C" IIotOpenAccount* getSharedIotOpenAccount();
