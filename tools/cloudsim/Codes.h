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

}  // namespace cloudsim::codes
