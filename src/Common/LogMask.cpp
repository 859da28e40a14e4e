#include "Common/LogMask.h"

#include <QRegularExpression>

namespace {
const char* const kSecretKeys =
    "password|se_password|access_token|cloud_token|refresh_token|auth_code|authCode|access_key_id|"
    "access_key_secret|security_token|rand_code|verify_code|token";
const QString kMask = QStringLiteral("***");
}  // namespace

QString MaskSecrets(const QString& text) {
    static const QRegularExpression bearer(QStringLiteral("(Authorization:\\s*Bearer )[^\\s\"]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonString(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*(\"|$)").arg(QLatin1String(kSecretKeys)));
    static const QRegularExpression jsonOther(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(?!\"|\\s)[^,}\\]\\s]+").arg(QLatin1String(kSecretKeys)));
    static const QRegularExpression query(QStringLiteral("(\\b(?:%1)=)[^&\\s\"]*").arg(QLatin1String(kSecretKeys)));
    QString masked = text;
    masked.replace(bearer, QStringLiteral("\\1") + kMask);
    masked.replace(jsonString, QStringLiteral("\\1\"") + kMask + QStringLiteral("\""));
    masked.replace(jsonOther, QStringLiteral("\\1") + kMask);
    masked.replace(query, QStringLiteral("\\1") + kMask);
    return masked;
}
