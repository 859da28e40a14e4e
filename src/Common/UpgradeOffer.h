#pragma once

#include <QString>

#include "Common/AccountRecords.h"

// What an answer of the upgrade check offers the user. The sign-in check and the personal centre's
// "Check for Update" read the answer through ReadUpgradeOffer alone, so both offer the same thing.
struct UpgradeOffer {
    enum Kind { None, Optional, Forced };
    Kind kind = None;
    QString version;
    QString description;
    QString url;

    bool offered() const { return kind != None; }
};

// An offer only for result 0 with rule 1 (forced) or 2 and 3 (optional), a version newer than current
// and an https download address; anything else is no offer, and a refused one is logged.
UpgradeOffer ReadUpgradeOffer(int result, const VersionUpgradeInfo_t& info, const QString& current);

// Whether offered is newer than current, compared field by field as numbers ("1.0.10" > "1.0.9"); a
// leading "V" is allowed, anything but dotted numbers is never newer.
bool IsNewerVersion(const QString& offered, const QString& current);

// A valid https address with a host.
bool IsHttpsAddress(const QString& address);
