#pragma once

// Result codes of the reply envelope {"code","msg","data"}.
namespace cloudsim::codes {

constexpr int kOk = 0;
constexpr int kVersionTooLow = 110;
constexpr int kTokenExpired = 100410;
constexpr int kTokenStillValid = 100416;
constexpr int kNotRegistered = 100421;
constexpr int kWrongPassword = 100422;
constexpr int kWrongCode = 100426;
constexpr int kCodeTooOften = 100439;
constexpr int kCodeOverLimit = 100445;
constexpr int kCodeExpired = 100447;
constexpr int kCodeRequired = 100464;
constexpr int kAccountMerge = 105008;
constexpr int kOtherRegion = 105009;

// Codes of this server for faults the client never expects.
constexpr int kParamError = 100400;      // a body or query key missing, mistyped or with a wrong value
constexpr int kSignatureError = 100401;  // a header line missing or wrong, a bad signature, a stale timestamp
constexpr int kNotFound = 100404;        // unknown path (HTTP 404) or unknown device
constexpr int kMethodNotAllowed = 100405;
constexpr int kRefreshFailed = 100411;  // refresh of a token this server never issued

// Result codes of the device cloud's envelope {"code","message","data"}.
constexpr int kIotOk = 200;
constexpr int kIotBadRequest = 400;       // a body or params key missing or mistyped
constexpr int kIotIdentityExpired = 401;  // unknown or expired clientValue; unknown auth code
constexpr int kIotNoPermission = 403;     // a shared device whose owner does not grant it
constexpr int kIotNotFound = 404;         // unknown device, or one the account neither owns nor shares
constexpr int kIotNotSupported = 501;     // the device lacks the ability
constexpr int kIotServerError = 500;      // the event broker cannot take the session
constexpr int kIotDeviceOffline = 503;    // the device must answer itself and is offline

}  // namespace cloudsim::codes
