/*
 * Gives the program one shared object per constant, since an inline variable has a single copy
 * however many sources include it. The objects are built while globals are initialised, in the
 * order written here, so a constant may use those above it. Resource paths start with ":/" for
 * Qt's file classes, while API and page paths hold no host and need a base in front.
 */
#pragma once

// The shared constants: application identity, resource files, cloud endpoints and API paths, input
// patterns and the dark theme (ThemeStyles.h, IconPaths.h). Endpoint hosts, the signing key and the chat
// page accounts are installation settings (InstallSettings.h), never constants of the code.

#include <QColor>
#include <QDate>
#include <QString>

#include "Common/IconPaths.h"
#include "Common/ThemeStyles.h"

// 1. Application identity and resource files
inline const QString APP_VERSION = QStringLiteral("1.0.6");
QString MakeBuildTag(const QDate& startDate);
// MakeBuildTag runs here while globals are still being initialised, so it must not depend on
// globals of its own source or on an application object. The date is that of the program start and
// stays fixed for the run, even past midnight.
inline const QString BUILD_TAG = MakeBuildTag(QDate::currentDate());
inline const QString LANGUAGE_ZH_CN = QStringLiteral("zh-CN");
inline const QString LANGUAGE_EN_US = QStringLiteral("en-US");
// The language code has a hyphen and the file name an underscore ("zh-CN", "KVS_zh_CN.qm"), so
// appending the code does not give the file name.
inline const QString TRANSLATION_ZH_CN = QStringLiteral(":/trans/translate/KVS_zh_CN.qm");
inline const QString TRANSLATION_EN_US = QStringLiteral(":/trans/translate/KVS_en_US.qm");
// CountryCodeConfig::LoadAreas joins this table with the next one by locale: a country only in
// this one gets no region, a country only in the other is not listed.
inline const QString AREA_PHONE_CODE_FILE = QStringLiteral(":/area/Country/area_phone_code.json");
inline const QString AREA_REGION_FILE = QStringLiteral(":/area/Country/Region.json");
inline const QString SHADER_YUV420P_VERT = QStringLiteral(":/opengl/shader/yuv420p.vert");
inline const QString SHADER_YUV420P_FRAG = QStringLiteral(":/opengl/shader/yuv420p.frag");
inline const QString BRAND_WORD = QStringLiteral("Norvik");
inline const QColor ACCENT_COLOR = QColor(0xFF, 0x80, 0x1F);

// 2. Object-storage names by region (the endpoint hosts are installation settings)
inline const QString OSS_BUCKET_CHINA = QStringLiteral("norvik-china");
inline const QString OSS_BUCKET_EUROPE = QStringLiteral("norvik-europe");
inline const QString OSS_BUCKET_AMERICA = QStringLiteral("norvik-america");
inline const QString OSS_BUCKET_SINGAPORE = QStringLiteral("norvik-singapore");
inline const QString OSS_REGION_CHINA = QStringLiteral("cn-hangzhou");
inline const QString OSS_REGION_EUROPE = QStringLiteral("eu-central-1");
inline const QString OSS_REGION_AMERICA = QStringLiteral("us-east-1");
inline const QString OSS_REGION_SINGAPORE = QStringLiteral("ap-southeast-1");

// Region keys of the cloud API
inline const QString REGION_CN = QStringLiteral("cn");
inline const QString REGION_SA = QStringLiteral("sa");
inline const QString REGION_NA = QStringLiteral("na");
inline const QString REGION_EU = QStringLiteral("eu");
inline const QString REGION_TEST = QStringLiteral("test");
inline const QString REGION_UTEST = QStringLiteral("utest");

// 3. Cloud API paths
inline const QString API_ACCOUNT_CHECK = QStringLiteral("/nk/nk-user-api/internal/index/login/check/v2");
inline const QString API_PASSWORD_LOGIN = QStringLiteral("/nk/nk-user-api/internal/login/password/v2");
// Differs from API_ACCOUNT_CHECK only by the missing "/index" segment.
inline const QString API_CODE_LOGIN = QStringLiteral("/nk/nk-user-api/internal/login/check/v2");
inline const QString API_SEND_CODE = QStringLiteral("/nk/nk-user-api/internal/code/send/v2");
inline const QString API_TOKEN_REFRESH = QStringLiteral("/nk/nk-user-api/internal/index/refresh/v2");
inline const QString API_USER_INFO = QStringLiteral("/nk/nk-user-api/internal/user/info/v1");
inline const QString API_USER_EDIT = QStringLiteral("/nk/nk-user-api/internal/user/edit/v1");
inline const QString API_LOGOUT = QStringLiteral("/nk/nk-user-api/internal/user/logout/v2");
inline const QString API_UPGRADE = QStringLiteral("/nk/nk-edge-api/application/upgrade/v1");
inline const QString API_CUSTOMER_CONFIG =
    QStringLiteral("/nk/nk-edge-api/customer_service/customer-config/info/v1");
inline const QString API_STS_TOKEN = QStringLiteral("/nkwifi/nkwifi-app-aggr-api/oss-bridge/sts-token/v1");
inline const QString API_STORAGE_STATUS =
    QStringLiteral("/pellox/pellox-storage-api/internal/storage/get/device/storage/status/v1");
inline const QString API_HIDE_CHANNEL =
    QStringLiteral("/nk/nk-device-api/device-config/hide-channel/is-hide/get/v1");
inline const QString API_SHARE_PERMISSION =
    QStringLiteral("/nk/nk-device-api/shared-manage/permission/get/v1");

// 5. Web pages under the region's API base
inline const QString USER_AGREEMENT_PATH = QStringLiteral("/security/v2/#/agreement");
// The part from "#" on is a URL fragment, which is not sent to the server. QUrl::setPath would
// escape the "#", so the address must be parsed as a whole.
inline const QString PRIVACY_POLICY_PATH = QStringLiteral("/security/v2/#/policy");

// 7. Input patterns (whole-text regular expressions for QRegularExpressionValidator)
inline const QString PASSWORD_PATTERN =
    QString::fromUtf8(u8"^[a-zA-Z0-9~!/@#$%^&*\u00A5()\\-_=+|\\[{}\\]\\\\;:'\",<.>]+$");
// The password set plus the ideographs U+4E00 to U+9FA5. Space, "?" and accented letters are
// outside it and "+" needs one character, so "my_cam" passes while "my cam" and an empty text do
// not.
inline const QString NICKNAME_PATTERN =
    QString::fromUtf8(u8"^[a-zA-Z0-9~!/@#$%^&*\u00A5()\\-_=+|\\[{}\\]\\\\;:'\",<.>\u4E00-\u9FA5]+$");
