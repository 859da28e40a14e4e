#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One country or region: calling code, names, two-letter locale and the cloud region serving it.
struct AreaInfo_t {
    int code = 0;      // calling code; -1 in a not-found result of the locale and name lookups
    QString zh;        // simplified Chinese name
    QString tw;        // traditional Chinese name
    QString en;        // English name
    QString locale;    // ISO two-letter code, e.g. "CN"
    QString region;    // cloud region key: "cn", "eu", "na" or "sa"
    QString reserved;  // unused, always empty
};
Q_DECLARE_METATYPE(AreaInfo_t)

// The countries and regions a user can sign in from, read from the two area tables of the resource
// file. Created on first use and kept until the process ends. The list is used on the GUI thread only.
class CountryCodeConfig {
public:
    static CountryCodeConfig& instance();

    CountryCodeConfig(const CountryCodeConfig&) = delete;
    CountryCodeConfig& operator=(const CountryCodeConfig&) = delete;

    // Reloads both tables, then returns a copy of the list.
    QVector<AreaInfo_t> GetAllAreas();

    // Rebuilds the list from the resource tables.
    void LoadAreas();
    // Rebuilds the list from the given phone-code table and region table.
    void LoadAreasFrom(const QString& phoneFile, const QString& regionFile);

    // Lookups over the list as last loaded; each returns the first match or a not-found record.
    AreaInfo_t FindByCode(const QString& code, const QString& region) const;
    AreaInfo_t FindByLocale(const QString& locale) const;
    AreaInfo_t FindByZhName(const QString& name) const;

    // Mainland China, independent of the list.
    AreaInfo_t GetDefaultArea() const;

private:
    CountryCodeConfig() = default;
    ~CountryCodeConfig() = default;

    QVector<AreaInfo_t> m_areas;
};
