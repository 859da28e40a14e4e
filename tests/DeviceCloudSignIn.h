#pragma once

// The sign-in as the composition root runs it, for tests and benchmarks against the local cloud: the
// cloud sign-in, the profile, then the device-cloud sign-in with the authorisation code.
#include <QSignalSpy>
#include <QTest>

#include "BL/BL_Login.h"
#include "Common/AccountInfoModel.h"
#include "Common/IIotOaManage.h"
#include "Common/RequestManage.h"

// An empty text on success, else what failed.
inline QString SignInToDeviceCloud(IIotOaManage& oa, const QString& account, const QString& password,
                                   int waitMs, int phoneCode = 86, const QString& region = QStringLiteral("cn")) {
    BL_Login login;
    QSignalSpy authCode(&login, &BL_Login::sig_AuthCode);
    login.slot_Login(phoneCode, region, "CN", account, password);
    if (!QTest::qWaitFor([&] { return authCode.count() == 1 && !login.isSignInLocked(); }, waitMs))
        return QStringLiteral("no authorisation code");
    AccountInfo_t info;
    if (RequestManage::instance().GetLoginAccountInfo(info) != 0) return QStringLiteral("no account profile");
    AccountInfoModel::instance().SetAccountInfo(info);
    QSignalSpy iotLogin(&oa, &IIotOaManage::sig_LoginCB);
    oa.SetAuthCode(authCode.first().at(0).toString());
    if (!QTest::qWaitFor([&] { return iotLogin.count() == 1; }, waitMs))
        return QStringLiteral("no device-cloud answer");
    return iotLogin.first().at(0).toBool() ? QString() : QStringLiteral("device-cloud sign-in refused");
}
