/*
 * Opens a short-lived X connection of its own to the display that DISPLAY names and reads the
 * default screen's size, so no Qt application is needed.
 */
#include "Platform/Desktop.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace Platform {

QSize DesktopPixelSize() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return QSize(0, 0);
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return QSize(0, 0);
    const int screen = DefaultScreen(display);
    const QSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));
    XCloseDisplay(display);
    return size;
}

}  // namespace Platform
