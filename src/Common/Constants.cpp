/*
 * Wraps a date as yyMMdd plus a fixed "01" in brackets.
 */
#include "Common/Constants.h"

QString MakeBuildTag(const QDate& startDate) {
    return QStringLiteral("(") + startDate.toString(QStringLiteral("yyMMdd")) + QStringLiteral("01)");
}
