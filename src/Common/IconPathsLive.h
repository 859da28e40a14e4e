#pragma once

// Icon paths of the live page: its panes and overlays, the live bar, the PTZ panel and the pop-ups
// (beyond the shared set).
#include <QString>
#include <QStringList>

#include "Common/IconPathsLiveBar.h"
#include "Common/IconPathsLivePane.h"

inline QStringList LiveIconPaths() { return LivePaneIconPaths() + LiveBarIconPaths(); }
