#pragma once

#include <QSize>

namespace Platform {

// Physical pixel size of the desktop, readable before the application object exists.
// 0x0 when no display can be opened.
QSize DesktopPixelSize();

}  // namespace Platform
