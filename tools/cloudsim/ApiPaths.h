#pragma once

// Paths of the maker's cloud REST API.
namespace cloudsim::paths {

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
constexpr const char* kStsToken = "/nkwifi/nkwifi-app-aggr-api/oss-bridge/sts-token/v1";
constexpr const char* kStorageStatus =
    "/pellox/pellox-storage-api/internal/storage/get/device/storage/status/v1";
constexpr const char* kHideChannel = "/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1";
constexpr const char* kSharePermission = "/nk/nk-device-api/shared-manage/permission/get/v1";
constexpr const char* kReachability = "/generate_204";

}  // namespace cloudsim::paths
