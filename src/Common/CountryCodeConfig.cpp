/*
 * Builds the country list by joining two JSON tables: an array of countries gives the entries, and
 * an object keyed by locale gives each its region. The lookups scan the list in table order and do
 * not load it, so a load must come first or they find nothing. Only the default area is
 * independent of the tables.
 */
#include "Common/CountryCodeConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

#include "Common/Constants.h"
#include "Common/Log.h"

namespace {

// Guards the creation of the instance only; the list itself has no lock.
std::mutex g_instanceMutex;

}  // namespace

CountryCodeConfig& CountryCodeConfig::instance() {
    static CountryCodeConfig* s_instance = nullptr;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!s_instance) s_instance = new CountryCodeConfig();  // lives until the process ends
    return *s_instance;
}

QVector<AreaInfo_t> CountryCodeConfig::GetAllAreas() {
    LoadAreas();
    return m_areas;
}

void CountryCodeConfig::LoadAreas() { LoadAreasFrom(AREA_PHONE_CODE_FILE, AREA_REGION_FILE); }

void CountryCodeConfig::LoadAreasFrom(const QString& phoneFile, const QString& regionFile) {
    // Cleared before the files are opened: a missing phone table leaves an empty list, not the
    // previous one, while a missing region table leaves the countries with empty regions.
    m_areas.clear();

    QFile phone(phoneFile);
    if (!phone.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << QStringLiteral("Can't find Json, Please check file location! :") + phoneFile;
        return;
    }
    // Malformed JSON or a root that is not an array also gives an empty array here, so the check
    // below covers those cases too.
    const QJsonArray entries = QJsonDocument::fromJson(phone.readAll()).array();
    phone.close();

    if (entries.isEmpty()) {
        LOG(ERROR) << QStringLiteral("Parsing area_phone_code.json failed");
    } else {
        for (const QJsonValue& entry : entries) {
            if (!entry.isObject()) {
                LOG(ERROR) << QStringLiteral("Parsing a single node failed");
                continue;
            }
            const QJsonObject obj = entry.toObject();
            AreaInfo_t area;
            // toInt gives 0 for a missing code and for one written as a string, such as "86" in
            // quotes.
            area.code = obj.value(QStringLiteral("code")).toInt();
            area.zh = obj.value(QStringLiteral("zh")).toString();
            area.tw = obj.value(QStringLiteral("tw")).toString();
            area.en = obj.value(QStringLiteral("en")).toString();
            area.locale = obj.value(QStringLiteral("locale")).toString();
            m_areas.append(area);
        }
    }

    QFile regions(regionFile);
    if (!regions.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << QStringLiteral("Can't find RegionJson, Please check file location! :") + regionFile;
        return;
    }
    const QJsonObject regionOf = QJsonDocument::fromJson(regions.readAll()).object();
    regions.close();

    for (AreaInfo_t& area : m_areas) {
        // A locale absent from the region table gives an empty text. The country stays listed and
        // FindByLocale still finds it, but FindByCode no longer does for a named region.
        area.region = regionOf.value(area.locale).toString();
        if (area.region.isEmpty()) {
            LOG(ERROR) << QStringLiteral("No shorthand is found for the country:[") + area.locale +
                              QStringLiteral("], check region.json.") + QStringLiteral(" code:") +
                              QString::number(area.code) + QStringLiteral(" zh:") + area.zh +
                              QStringLiteral(" en:") + area.en;
        }
    }
}

// The region is needed because countries share calling codes, as the United States and Canada
// share 1. The code is compared as plain decimal text, so "86" matches but "+86" and "086" do not.
AreaInfo_t CountryCodeConfig::FindByCode(const QString& code, const QString& region) const {
    for (const AreaInfo_t& area : m_areas) {
        if (QString::number(area.code) == code && area.region == region) return area;
    }
    LOG(ERROR) << QStringLiteral("find region error, no such code:") + code + QStringLiteral(" region") +
                      region;
    AreaInfo_t notFound;
    // Unlike the other lookups this one keeps the code asked for: "999" comes back as 999 with
    // empty names, so a miss shows in the empty locale, not in a code of -1.
    notFound.code = code.toInt();
    return notFound;
}

AreaInfo_t CountryCodeConfig::FindByLocale(const QString& locale) const {
    for (const AreaInfo_t& area : m_areas) {
        if (area.locale == locale) return area;
    }
    LOG(ERROR) << QStringLiteral("find locale error, no such area:") + locale;
    AreaInfo_t notFound;
    notFound.code = -1;
    notFound.locale = locale;
    return notFound;
}

AreaInfo_t CountryCodeConfig::FindByZhName(const QString& name) const {
    for (const AreaInfo_t& area : m_areas) {
        // The English name matches as well, the traditional Chinese one does not; case counts.
        if (area.zh == name || area.en == name) return area;
    }
    LOG(ERROR) << QStringLiteral("find zh error, no such area:") + name;
    AreaInfo_t notFound;
    notFound.code = -1;
    // The name searched for is returned in the locale field.
    notFound.locale = name;
    return notFound;
}

AreaInfo_t CountryCodeConfig::GetDefaultArea() const {
    AreaInfo_t area;
    area.code = 86;
    area.zh = QStringLiteral("中国大陆");
    area.tw = QStringLiteral("中国大陆");
    area.en = QStringLiteral("China");
    area.locale = QStringLiteral("CN");
    area.region = QStringLiteral("cn");
    return area;
}
