#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opens web pages for the login window, the personal centre and their dialogs. Every page goes through
// Open, which hands the address to the desktop's browser, or to a replacement set with SetHook (tests
// install one so that no browser starts).
class UI_UrlOpener {
public:
    using Hook = std::function<bool(const QUrl&)>;

    // An empty hook restores the desktop handler.
    static void SetHook(Hook hook);

    // Opens a valid URL; an invalid one is logged and not opened.
    static bool Open(const QUrl& url);

    // For download and upgrade addresses: parsed in tolerant mode and opened only when valid and https;
    // anything else is logged and ignored.
    static bool OpenHttps(const QString& address);

private:
    static Hook& hook();
};
