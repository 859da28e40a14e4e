#pragma once

// The device-cloud calls: path and API version of each. Requests are built from these with
// IotApiClientHolder::MakeRequest.

#include "Common/IIotOaManage.h"

inline constexpr IotCall IOT_LIST_BINDINGS{"/uc/listBindingByAccount", "1.0.8"};
inline constexpr IotCall IOT_PROPERTIES_GET{"/thing/properties/get", "1.0.2"};
inline constexpr IotCall IOT_STATUS_GET{"/thing/status/get", "1.0.4"};
inline constexpr IotCall IOT_PROPERTIES_SET{"/thing/properties/set", "1.0.5"};
inline constexpr IotCall IOT_SERVICE_INVOKE{"/thing/service/invoke", "1.0.5"};
inline constexpr IotCall IOT_EVENT_QUERY{"/vision/customer/event/query", "2.1.5"};
inline constexpr IotCall IOT_CLOUD_MONTH_QUERY{"/vision/customer/monthrecord/query", "2.0.1"};
inline constexpr IotCall IOT_CLOUD_RECORD_QUERY{"/vision/customer/record/query", "2.1.3"};
