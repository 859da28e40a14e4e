/*
 * Turns the raw answer of the upgrade check into an offer that is either complete or empty.
 * ReadUpgradeOffer tests result, rule, version and address in that order and fills the fields only
 * after the last test, so a refused answer carries no version or address.
 */
#include "Common/UpgradeOffer.h"

#include <QRegularExpression>
#include <QUrl>
#include <QVector>

#include "Common/Log.h"

namespace {

// The numbers of a version text; false when it is not dotted numbers.
bool VersionFields(QString text, QVector<qlonglong>* out) {
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('V')) || text.startsWith(QLatin1Char('v'))) text = text.mid(1);
    // At most nine digits a field, so toLongLong cannot overflow; "1.", "1..2" and an empty text
    // do not match.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    if (!form.match(text).hasMatch()) return false;
    for (const QString& part : text.split(QLatin1Char('.'))) out->append(part.toLongLong());
    return true;
}

}  // namespace

bool IsNewerVersion(const QString& offered, const QString& current) {
    QVector<qlonglong> a, b;
    if (!VersionFields(offered, &a) || !VersionFields(current, &b)) return false;
    const int n = qMax(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        // A missing field counts as 0: "1.2" equals "1.2.0" and is not newer, while "1.2.1" beats
        // "1.2" at the third field.
        const qlonglong x = i < a.size() ? a[i] : 0;
        const qlonglong y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

bool IsHttpsAddress(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    // The scheme alone is not enough: "https:setup" has the right one but no host.
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

UpgradeOffer ReadUpgradeOffer(int result, const VersionUpgradeInfo_t& info, const QString& current) {
    UpgradeOffer offer;
    if (result != 0) return offer;
    const int rule = info.upgrade_rule_code;
    if (rule < 1 || rule > 3) return offer;
    if (!IsNewerVersion(info.soft_ver, current)) {
        LOG(INFO) << "Upgrade offer refused: " << info.soft_ver << " is not newer than " << current;
        return offer;
    }
    if (!IsHttpsAddress(info.soft_url)) {
        LOG(WARNING) << "Upgrade offer refused: version " << info.soft_ver << " has no https download address";
        return offer;
    }
    offer.kind = rule == 1 ? UpgradeOffer::Forced : UpgradeOffer::Optional;
    offer.version = info.soft_ver;
    offer.description = info.description;
    offer.url = info.soft_url;
    return offer;
}
