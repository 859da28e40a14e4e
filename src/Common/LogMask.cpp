#include "Common/LogMask.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
const char* const kSecretKeys =
    "password|se_password|access_token|cloud_token|refresh_token|auth_code|authCode|access_key_id|"
    "access_key_secret|security_token|rand_code|verify_code|token|sig";
const QString kMask = QStringLiteral("***");
}  // namespace

namespace {

// Replaces the string values of secret keys in JSON text, however long: the key is found by a short
// pattern and its value is skipped by hand up to its closing quote (or the end of a cut-short text).
QString MaskJsonStrings(const QString& text) {
    static const QRegularExpression key(
        QStringLiteral("\"(?:%1)\"\\s*:\\s*\"").arg(QLatin1String(kSecretKeys)));
    QString out;
    int copied = 0;
    QRegularExpressionMatchIterator it = key.globalMatch(text);
    int resumeAt = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < resumeAt) continue;  // inside a value already masked
        const int valueStart = m.capturedEnd();
        int i = valueStart;
        while (i < text.size() && text.at(i) != QLatin1Char('"')) i += text.at(i) == QLatin1Char('\\') ? 2 : 1;
        out += text.midRef(copied, valueStart - copied);
        out += kMask;
        copied = std::min(i, int(text.size()));
        resumeAt = copied;
    }
    out += text.midRef(copied);
    return out;
}

}  // namespace

QString MaskSecrets(const QString& text) {
    static const QRegularExpression bearer(QStringLiteral("(Authorization:\\s*Bearer )[^\\s\"]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jsonOther(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(?!\"|\\s)[^,}\\]\\s]+").arg(QLatin1String(kSecretKeys)));
    static const QRegularExpression query(QStringLiteral("(\\b(?:%1)=)[^&\\s\"]*").arg(QLatin1String(kSecretKeys)));
    QString masked = text;
    masked.replace(bearer, QStringLiteral("\\1") + kMask);
    masked = MaskJsonStrings(masked);
    masked.replace(jsonOther, QStringLiteral("\\1") + kMask);
    masked.replace(query, QStringLiteral("\\1") + kMask);
    return masked;
}
