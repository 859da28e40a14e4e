/*
 * Passes web addresses to the desktop or to an installed hook. OpenHttps adds its address check
 * and then calls Open, so both entry points share the validity test and the hook.
 */
#include "UI/Common/UI_UrlOpener.h"

#include <QDesktopServices>

#include "Common/Log.h"
#include "Common/UpgradeOffer.h"

// A function-local static is created on first use, so SetHook and Open work in whatever order they
// are first called.
UI_UrlOpener::Hook& UI_UrlOpener::hook() {
    static Hook instance;
    return instance;
}

void UI_UrlOpener::SetHook(Hook hook) { UI_UrlOpener::hook() = std::move(hook); }

bool UI_UrlOpener::Open(const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) {
        LOG(ERROR) << "Open url refused, invalid: " << url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        return false;
    }
    // An installed hook replaces the desktop call completely, and its result becomes the return
    // value.
    if (hook()) return hook()(url);
    return QDesktopServices::openUrl(url);
}

bool UI_UrlOpener::OpenHttps(const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    if (!IsHttpsAddress(address)) {
        // Query and user info may carry tokens or the user's id: they stay out of the log.
        LOG(ERROR) << "Open url refused, not an https address: "
                   << (url.isValid() ? url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)
                                     : QStringLiteral("(invalid)"));
        return false;
    }
    return Open(url);
}
