/*
 * Answers the account side of the REST API: sign-in, token refresh, profile, logout, upgrade
 * offer, customer service and storage credentials. addCloudApi binds a path to a handler and gives
 * the router the header set and kind of authorisation for it. A handler receives a Call, checks
 * its fields, asks World for the data or the change, and maps the outcome to a code in the reply
 * envelope. Sign-in goes by password, or by a code request followed by a code login; both end in a
 * token from World, which the token routes then need. State between calls lives in World.
 */
#include "CloudApi.h"

#include <QDateTime>
#include <QJsonArray>
#include <cstdio>
#include <QStringList>

#include "ApiPaths.h"
#include "Codes.h"
#include "Router.h"
#include "Signature.h"
#include "World.h"

namespace cloudsim {

namespace {

// The login bodies and the upgrade query must carry exactly this version, so any other client
// version gets a parameter error before an account's own minimum version is looked at.
const QString kAppVersion = QStringLiteral("1.0.6");

Reply paramError(const QString& what) { return envelope(codes::kParamError, "parameter error: " + what); }

// False for a missing key as well as for a value that is no text. text() turns both cases into "",
// so a check that must tell a missing key from an empty text asks isText first.
bool isText(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).isString(); }
QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// Lower than min (dotted numbers)?
bool versionBelow(const QString& version, const QString& min) {
    // Parts are compared as numbers, from the left: "1.0.10" is not below "1.0.6", because 10 > 6,
    // although it would sort lower as text.
    const QStringList a = version.split('.');
    const QStringList b = min.split('.');
    // The shorter version is padded with zeros, so "1.0" and "1.0.0" are equal and neither is
    // below the other. A part that is no number also counts as 0.
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i].toInt() : 0;
        const int y = i < b.size() ? b[i].toInt() : 0;
        if (x != y) return x < y;
    }
    return false;
}

// The terminal fields of the login bodies; returns the first fault, or "".
QString terminalFieldsFault(const Call& c) {
    // Each key must be present as a text before any value is compared. Those not compared further
    // down, such as "push_token" or "ip", may therefore be empty but not absent.
    static const char* keys[] = {"terminal", "terminal_os", "push_token",  "push_OS",
                                 "source",   "language",    "timezone",    "country_code",
                                 "ip",       "phone_code",  "app_version", "phone_model"};
    for (const char* k : keys)
        if (!isText(c.body, k)) return QString("\"%1\" missing or not a text").arg(k);
    const QString terminal = text(c.body, "terminal");
    // The logins issue the token for the terminal named in the body, so it has to be the same one
    // the headers speak for.
    if (terminal != c.header("Terminal")) return "\"terminal\" differs from the Terminal header";
    if (text(c.body, "terminal_os") != "Windows") return "\"terminal_os\"";
    if (text(c.body, "push_OS") != "ali") return "\"push_OS\"";
    if (text(c.body, "source") != "NORVIK-SECURITY") return "\"source\"";
    if (text(c.body, "timezone") != "Asia/Shanghai") return "\"timezone\"";
    if (text(c.body, "app_version") != kAppVersion) return "\"app_version\"";
    // Derived from the terminal: with terminal "ab12" the only accepted model is "PC_ab12".
    if (text(c.body, "phone_model") != "PC_" + terminal) return "\"phone_model\"";
    return QString();
}

// Account key of the login bodies: both "email" and "phone" present as texts, exactly one not empty,
// an e-mail address under "email" and a phone number under "phone".
QString accountKeyFault(const QJsonObject& body, QString* key, QString* value) {
    if (!isText(body, "email") || !isText(body, "phone")) return "\"email\" and \"phone\" must both be texts";
    const QString email = text(body, "email");
    const QString phone = text(body, "phone");
    // Equal emptiness catches both bad cases in one test: neither filled and both filled.
    if (email.isEmpty() == phone.isEmpty()) return "exactly one of \"email\" and \"phone\" must be filled";
    *key = email.isEmpty() ? "phone" : "email";
    *value = email.isEmpty() ? phone : email;
    if ((*key == "email") != value->contains('@')) return "the account is under the wrong key";
    return QString();
}

// Any key other than "email" is looked up as a phone number, so callers must have settled the key
// beforehand.
std::optional<Account> accountFor(World& world, const QString& key, const QString& value) {
    return key == "email" ? world.accountByEmail(value) : world.accountByPhone(value);
}

// The lifetime goes out as a duration, not as a point in time. It holds because both callers pass
// a token they have just been issued.
QJsonObject tokenData(const TokenInfo& t, int lifetime) {
    QJsonObject d;
    d.insert("access_token", t.token);
    d.insert("expire_time", lifetime);
    d.insert("auth_code", t.authCode);
    return d;
}

// 1: account check, {"email"} or {"phone"} alone.
Reply accountCheck(World& world, Call& c) {
    // One key at most means "email" and "phone" cannot come together, unlike in the login bodies,
    // where both are required.
    if (!c.bodyIsObject || c.body.size() != 1) return paramError("the body must hold one key");
    // A body without "email" is taken as a phone request. A single unrelated key thus ends in the
    // text check below, since "phone" is then missing.
    const QString key = c.body.contains("email") ? "email" : "phone";
    if (!isText(c.body, key.toLatin1().constData())) return paramError("\"email\" or \"phone\" expected");
    const QString value = c.body.value(key).toString();
    // Emptiness needs its own test: an empty phone has no '@' and would otherwise pass as a phone
    // number.
    if (value.isEmpty() || (key == "email") != value.contains('@'))
        return paramError("account under the wrong key");
    const auto account = accountFor(world, key, value);
    if (!account) return envelope(codes::kNotRegistered, "account not registered");
    // An account of another region is answered with the codes of that region alone; its phone,
    // e-mail and encrypt mode stay out of the reply.
    if (account->otherRegion) {
        QJsonObject d;
        d.insert("country_code", account->otherCountryCode);
        d.insert("phone_code", account->otherPhoneCode);
        return envelope(codes::kOtherRegion, "account belongs to another region", d);
    }
    QJsonObject d;
    d.insert("phone", account->phone);
    d.insert("email", account->email);
    // passwordLogin picks the identity for the digest by this mode, so the client needs it before
    // it can build a matching password.
    d.insert("encrypt_mode", account->encryptMode);
    return envelope(codes::kOk, "success", d);
}

// 2: password login.
Reply passwordLogin(World& world, Call& c) {
    if (!c.bodyIsObject) return paramError("no JSON object");
    QString key, value;
    QString fault = accountKeyFault(c.body, &key, &value);
    // Each check runs only while no fault has been found, so the reply names the first one and
    // later checks can rely on the earlier ones.
    if (fault.isEmpty()) fault = terminalFieldsFault(c);
    if (fault.isEmpty() && (!isText(c.body, "password") || !isText(c.body, "se_password")))
        fault = "\"password\" and \"se_password\" must be texts";
    if (fault.isEmpty() && text(c.body, "password") != text(c.body, "se_password"))
        fault = "\"password\" differs from \"se_password\"";
    if (!fault.isEmpty()) return paramError(fault);

    const auto account = accountFor(world, key, value);
    if (!account) return envelope(codes::kNotRegistered, "account not registered");
    // The version sent equals kAppVersion by now, so this depends on the account alone. With a
    // minimum of "1.1", the first parts are equal and then 0 < 1, which refuses 1.0.6.
    if (!account->minVersion.isEmpty() && versionBelow(text(c.body, "app_version"), account->minVersion))
        return envelope(codes::kVersionTooLow, "client version too low");
    // The identity follows the account's mode, not the key used to sign in. A user who enters an
    // e-mail address on an ENCRYPT_PHONE account must still have hashed with the phone number.
    const QString identity = account->encryptMode == "ENCRYPT_PHONE" ? account->phone : account->email;
    const std::string digest = passwordDigest(identity.toStdString(), account->password.toStdString());
    if (text(c.body, "password").toStdString() != digest)
        return envelope(codes::kWrongPassword, "wrong password");
    // These outcomes come after the password check, so a caller with a wrong password learns
    // nothing of them. mergeCode is itself the reply code, and 0 means there is nothing to merge.
    if (account->mergeCode) return envelope(account->mergeCode, "account must be merged");
    if (account->needsCode) return envelope(codes::kCodeRequired, "verification code required");

    // Issued last, so that no refused attempt leaves a token behind in World.
    const TokenInfo t = world.issueToken(account->uid, text(c.body, "terminal"), c.now);
    return envelope(codes::kOk, "success", tokenData(t, world.settings().tokenLifetime));
}

// 3: verification code request.
Reply sendCode(World& world, const SignatureCheck& signature, Call& c) {
    if (!c.bodyIsObject) return paramError("no JSON object");
    QString key, value;
    QString fault = accountKeyFault(c.body, &key, &value);
    if (fault.isEmpty()) {
        // The chain stops at the first fault. A missing "code_type" reads as "" and fails like a
        // wrong one, while "captcha_verify_param" must be present and empty, which takes both of
        // its tests.
        if (text(c.body, "code_type") != "TERMINAL")
            fault = "\"code_type\"";
        else if (!isText(c.body, "sig"))
            fault = "\"sig\"";
        else if (!c.body.value("timestamp").isDouble())
            fault = "\"timestamp\" must be a number";
        else if (static_cast<int64_t>(c.body.value("timestamp").toDouble()) !=
                 c.header("Timestamp").toLongLong())
            fault = "\"timestamp\" differs from the Timestamp header";
        else if (!isText(c.body, "phone_code") || !isText(c.body, "language"))
            fault = "\"phone_code\", \"language\"";
        else if (!c.body.value("captcha_type").isDouble() || c.body.value("captcha_type").toInt() != 2)
            fault = "\"captcha_type\" must be the number 2";
        else if (!isText(c.body, "captcha_verify_param") || !text(c.body, "captcha_verify_param").isEmpty())
            fault = "\"captcha_verify_param\" must be an empty text";
    }
    if (!fault.isEmpty()) return paramError(fault);
    const std::string bodySig = md5Hex(value.toStdString() + "TERMINAL" + signature.appKey());
    if (text(c.body, "sig").toStdString() != bodySig)
        return envelope(codes::kSignatureError, "signature error");

    const auto account = accountFor(world, key, value);
    if (!account) return envelope(codes::kNotRegistered, "account not registered");
    CodeInfo sent;
    // "sent" is read only after the Sent case; both refusals return before it is used.
    switch (world.requestCode(account->uid, c.now, &sent)) {
        case World::CodeRequest::TooOften:
            return envelope(codes::kCodeTooOften, "requested too often");
        case World::CodeRequest::OverLimit:
            return envelope(codes::kCodeOverLimit, "over the daily limit");
        case World::CodeRequest::Sent:
            break;
    }
    // Stands in for the text message: the demo user reads the code here.
    std::fprintf(stdout, "cloudsim: verification code for %s: %s\n", qPrintable(value), qPrintable(sent.verifyCode));
    // Output to a pipe or a file is normally buffered, and without the flush the code could stay
    // unseen while the user waits for it.
    std::fflush(stdout);
    QJsonObject d;
    // The client gets this half of the pair, and the verification code appears only on the
    // console. codeLogin asks for both.
    d.insert("rand_code", sent.randCode);
    return envelope(codes::kOk, "success", d);
}

// 4: code login.
Reply codeLogin(World& world, Call& c) {
    if (!c.bodyIsObject) return paramError("no JSON object");
    QString key, value;
    QString fault = accountKeyFault(c.body, &key, &value);
    if (fault.isEmpty()) fault = terminalFieldsFault(c);
    if (fault.isEmpty() && (!isText(c.body, "rand_code") || !isText(c.body, "verify_code")))
        fault = "\"rand_code\" and \"verify_code\" must be texts";
    if (!fault.isEmpty()) return paramError(fault);

    const auto account = accountFor(world, key, value);
    if (!account) return envelope(codes::kNotRegistered, "account not registered");
    // The code is checked against the account found by the login key, together with the rand_code
    // that sendCode returned. needsCode is not consulted, as this is the login that
    // passwordLogin's "code required" reply calls for.
    switch (world.useCode(account->uid, text(c.body, "rand_code"), text(c.body, "verify_code"), c.now)) {
        case World::CodeCheck::Wrong:
            return envelope(codes::kWrongCode, "wrong verification code");
        case World::CodeCheck::Expired:
            return envelope(codes::kCodeExpired, "verification code expired");
        case World::CodeCheck::Ok:
            break;
    }
    const TokenInfo t = world.issueToken(account->uid, text(c.body, "terminal"), c.now);
    return envelope(codes::kOk, "success", tokenData(t, world.settings().tokenLifetime));
}

// 5: token refresh.
Reply refresh(World& world, Call& c) {
    // The old token travels in the body, since the route itself asks for no authorisation.
    if (!c.bodyIsObject || !isText(c.body, "access_token") || !isText(c.body, "terminal") ||
        !isText(c.body, "login_ip"))
        return paramError("\"access_token\", \"terminal\" and \"login_ip\" must be texts");
    if (text(c.body, "terminal") != c.header("Terminal"))
        return paramError("\"terminal\" differs from the header");
    TokenInfo fresh;
    // Renewal is for expired tokens: one that is still valid is refused with its own code, and one
    // unknown to World fails outright. "fresh" is used only after Renewed.
    switch (world.refresh(text(c.body, "access_token"), c.now, &fresh)) {
        case World::Refresh::Unknown:
            return envelope(codes::kRefreshFailed, "refresh failed");
        case World::Refresh::StillValid:
            return envelope(codes::kTokenStillValid, "token not yet expired");
        case World::Refresh::Renewed:
            break;
    }
    QJsonObject d;
    d.insert("access_token", fresh.token);
    d.insert("expire_time", world.settings().tokenLifetime);
    d.insert("uid", fresh.uid);
    // The auth code is named "cloud_token" here but "auth_code" in the login replies, so tokenData
    // cannot be reused.
    d.insert("cloud_token", fresh.authCode);
    return envelope(codes::kOk, "success", d);
}

// 6: profile of the signed-in user.
Reply userInfo(World& world, Call& c) {
    const auto a = world.accountByUid(c.uid);
    // A token whose account can no longer be found is answered as expired, not as an unregistered
    // account.
    if (!a) return envelope(codes::kTokenExpired, "token expired");
    QJsonObject d;
    d.insert("avatar", a->avatar);
    d.insert("name", a->name);
    d.insert("uid", a->uid);
    d.insert("phone", a->phone);
    d.insert("email", a->email);
    d.insert("country_code", a->countryCode);
    d.insert("identity_id", a->identityId);
    d.insert("terminal_manage", a->terminalManage);
    d.insert("phone_code", a->phoneCode);
    d.insert("encrypt_mode", a->encryptMode);
    return envelope(codes::kOk, "success", d);
}

// 7 and 8: nickname or photo, one key per request.
Reply userEdit(World& world, Call& c) {
    if (!c.bodyIsObject || c.body.size() != 1) return paramError("the body must hold one key");
    // first() needs a non-empty list, which the size check above guarantees.
    const QString key = c.body.keys().first();
    // The key is handed on to editAccount as it came, so this test is what limits a client to
    // these two fields.
    if ((key != "name" && key != "avatar") || !c.body.value(key).isString())
        return paramError("\"name\" or \"avatar\" text expected");
    world.editAccount(c.uid, key, c.body.value(key).toString());
    return envelope(codes::kOk, "success");
}

// 9: logout.
Reply logout(World& world, Call& c) {
    if (c.query("terminal") != c.header("Terminal"))
        return paramError("\"terminal\" differs from the header");
    // Ends the token this call was made with; the terminal is only compared, not used to pick a
    // token.
    world.revoke(c.token);
    return envelope(codes::kOk, "success");
}

// 10: upgrade offer.
Reply upgrade(World& world, Call& c) {
    if (!c.hasQuery("area_code") || c.query("area_code").isEmpty()) return paramError("\"area_code\"");
    if (c.query("client_type") != "PC") return paramError("\"client_type\"");
    if (c.query("cur_soft_ver") != kAppVersion) return paramError("\"cur_soft_ver\"");
    const QString language = c.query("language");
    // Only these two are let through, because the language also selects the description below.
    if (language != "zh-Hans" && language != "en") return paramError("\"language\"");
    const QJsonObject offer = world.upgradeOffer();
    // The description may be one text for both languages or an object keyed by language. With
    // {"en":"Fixes"}, a "zh-Hans" request gets an empty text.
    const QJsonValue desc = offer.value("description");
    QJsonObject d;
    d.insert("soft_ver", text(offer, "soft_ver"));
    d.insert("soft_url", text(offer, "soft_url"));
    d.insert("soft_hash", text(offer, "soft_hash"));
    d.insert("description", desc.isObject() ? desc.toObject().value(language).toString() : desc.toString());
    d.insert("upgrade_rule_code", offer.value("upgrade_rule_code").toInt());
    d.insert("client_type", 0);
    d.insert("release_time_str", text(offer, "release_time_str"));
    d.insert("upgrade_rule", text(offer, "upgrade_rule"));
    return envelope(codes::kOk, "success", d);
}

// 11: customer-service settings, also answered before sign-in (empty token).
Reply customerConfig(World& world, Call& c) {
    if (!c.bodyIsObject || text(c.body, "appId") != "Norvik" ||
        text(c.body, "projectId") != "Norvik Security" || !isText(c.body, "countryCode"))
        return paramError("\"appId\", \"projectId\", \"countryCode\"");
    // Settings that are absent come out as 0 or "", so the reply has the same six keys for any
    // country.
    const QJsonObject cs = world.customerService(text(c.body, "countryCode"));
    QJsonObject d;
    d.insert("onlineCustomerStatus", cs.value("onlineCustomerStatus").toInt());
    d.insert("onlineCustomer", cs.value("onlineCustomer").toInt());
    d.insert("phoneCustomerStatus", cs.value("phoneCustomerStatus").toInt());
    d.insert("phoneCustomer", text(cs, "phoneCustomer"));
    d.insert("emailCustomerStatus", cs.value("emailCustomerStatus").toInt());
    d.insert("emailCustomer", text(cs, "emailCustomer"));
    return envelope(codes::kOk, "success", d);
}

// 12: temporary object-storage credentials.
Reply stsToken(World& world, Call& c) {
    if (c.query("terminal") != c.header("Terminal"))
        return paramError("\"terminal\" differs from the header");
    const StsInfo sts = world.issueSts(c.uid, c.now);
    QJsonObject d;
    d.insert("access_key_id", sts.accessKeyId);
    d.insert("access_key_secret", sts.accessKeySecret);
    d.insert("security_token", sts.securityToken);
    d.insert("expiration",
             QDateTime::fromSecsSinceEpoch(sts.expiresAt, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ssZ"));
    return envelope(codes::kOk, "success", d);
}

}  // namespace

// The handlers hold references to the router's World and signature check, so both must stay in
// place for as long as the router dispatches calls.
void addCloudApi(Router& router) {
    World& w = router.world();
    const SignatureCheck& sig = router.signature();
    auto route = [&](const char* method, const char* path, HeaderSet set, Auth auth, Handler h) {
        Route r;
        r.method = method;
        r.path = path;
        r.headers = set;
        r.auth = auth;
        r.handler = std::move(h);
        router.add(std::move(r));
    };
    // The sign-in routes ask for no token, since the caller has none yet.
    route("POST", paths::kAccountCheck, HeaderSet::AccountCheck, Auth::None,
          [&w](Call& c) { return accountCheck(w, c); });
    route("POST", paths::kPasswordLogin, HeaderSet::SignIn, Auth::None,
          [&w](Call& c) { return passwordLogin(w, c); });
    route("POST", paths::kSendCode, HeaderSet::SignIn, Auth::None,
          [&w, &sig](Call& c) { return sendCode(w, sig, c); });
    route("POST", paths::kCodeLogin, HeaderSet::SignIn, Auth::None,
          [&w](Call& c) { return codeLogin(w, c); });
    // No token is demanded here either: the one to be renewed has normally expired, and refresh
    // judges it from the body.
    route("POST", paths::kTokenRefresh, HeaderSet::Refresh, Auth::None,
          [&w](Call& c) { return refresh(w, c); });
    route("GET", paths::kUserInfo, HeaderSet::Authorised, Auth::Token,
          [&w](Call& c) { return userInfo(w, c); });
    route("POST", paths::kUserEdit, HeaderSet::Authorised, Auth::Token,
          [&w](Call& c) { return userEdit(w, c); });
    route("GET", paths::kLogout, HeaderSet::Authorised, Auth::Token, [&w](Call& c) { return logout(w, c); });
    route("GET", paths::kUpgrade, HeaderSet::Authorised, Auth::Token,
          [&w](Call& c) { return upgrade(w, c); });
    // With authorisation optional there may be no signed-in user, so customerConfig must not
    // depend on c.uid.
    route("POST", paths::kCustomerConfig, HeaderSet::Authorised, Auth::Optional,
          [&w](Call& c) { return customerConfig(w, c); });
    route("GET", paths::kStsToken, HeaderSet::Authorised, Auth::Token,
          [&w](Call& c) { return stsToken(w, c); });
    // The reachability probe of the network monitor.
    route("GET", paths::kReachability, HeaderSet::None, Auth::None, [](Call&) {
        // The probe gets a bare 204 without the JSON envelope, and no account or token is
        // involved.
        Reply r;
        r.status = 204;
        r.contentType = "text/plain";
        return r;
    });
}

}  // namespace cloudsim
