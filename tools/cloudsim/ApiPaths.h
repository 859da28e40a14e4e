/*
 * Holds the simulator's URL paths as compile-time strings, most of them complete and some of the
 * device-cloud ones to be read after a common prefix.
 */
#pragma once

// Paths of the maker's cloud REST API.
namespace cloudsim::paths {

// Differs from kCodeLogin by the "index/" part alone, so the two are easily mixed up: this one
// checks an account, the other signs in.
constexpr const char* kAccountCheck = "/nk/nk-user-api/internal/index/login/check/v2";
constexpr const char* kPasswordLogin = "/nk/nk-user-api/internal/login/password/v2";
constexpr const char* kSendCode = "/nk/nk-user-api/internal/code/send/v2";
constexpr const char* kCodeLogin = "/nk/nk-user-api/internal/login/check/v2";
constexpr const char* kTokenRefresh = "/nk/nk-user-api/internal/index/refresh/v2";
constexpr const char* kUserInfo = "/nk/nk-user-api/internal/user/info/v1";
constexpr const char* kUserEdit = "/nk/nk-user-api/internal/user/edit/v1";
constexpr const char* kLogout = "/nk/nk-user-api/internal/user/logout/v2";
constexpr const char* kUpgrade = "/nk/nk-edge-api/application/upgrade/v1";
constexpr const char* kCustomerConfig = "/nk/nk-edge-api/customer_service/customer-config/info/v1";
// Has a first segment of its own, unlike the /nk paths around it, so a match on that prefix would
// miss it.
constexpr const char* kStsToken = "/nkwifi/nkwifi-app-aggr-api/oss-bridge/sts-token/v1";
constexpr const char* kStorageStatus =
    "/pellox/pellox-storage-api/internal/storage/get/device/storage/status/v1";
constexpr const char* kHideChannel = "/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1";
constexpr const char* kSharePermission = "/nk/nk-device-api/shared-manage/permission/get/v1";
constexpr const char* kReachability = "/generate_204";

// The device cloud: open-account login and the API paths after "/iot/api".
constexpr const char* kIotLogin = "/iot/oa/login";
// Goes in front of the device calls: with kListBindings it gives /iot/api/uc/listBindingByAccount.
constexpr const char* kIotApi = "/iot/api";
constexpr const char* kListBindings = "/uc/listBindingByAccount";
constexpr const char* kPropertiesGet = "/thing/properties/get";
constexpr const char* kStatusGet = "/thing/status/get";
constexpr const char* kServiceInvoke = "/thing/service/invoke";
constexpr const char* kPropertiesSet = "/thing/properties/set";
constexpr const char* kEventQuery = "/vision/customer/event/query";
constexpr const char* kMonthRecordQuery = "/vision/customer/monthrecord/query";
constexpr const char* kRecordQuery = "/vision/customer/record/query";
constexpr const char* kMediaFacts = "/_media/facts";
// Event pictures served by this server.
constexpr const char* kPictures = "/media/pictures/";

}  // namespace cloudsim::paths
