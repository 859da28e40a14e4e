/*
 * Registers the admin routes with which a test looks into the simulated cloud and changes its
 * state while it runs. The handlers work on three objects owned by the router: the world with its
 * accounts, tokens and codes, the log of requests and the scripted replies. They hold references
 * to these, so the objects must live as long as the routes. Handlers that take an account resolve
 * it through withAccount first and send its reply unchanged if there is one. Answers leave through
 * ok() or fail(), so each has an "ok" field.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "CloudApi.h"
#include "RequestLog.h"
#include "Router.h"
#include "Scripts.h"
#include "World.h"

namespace cloudsim {

namespace {

// Adds the flag to a copy of the given fields; a field already named "ok" would be overwritten.
Reply ok(const QJsonObject& o = QJsonObject()) {
    QJsonObject out = o;
    out.insert("ok", true);
    return jsonReply(200, out);
}

Reply fail(int status, const QString& error) {
    QJsonObject o;
    o.insert("ok", false);
    o.insert("error", error);
    return jsonReply(status, o);
}

// "account" of the query or the body: a phone, an e-mail address or a uid.
QString accountArg(const Call& c) {
    // An account in the query wins over one in the body, even when its value is empty.
    if (c.hasQuery("account")) return c.query("account");
    return c.body.value("account").toString();
}

// The state is passed in because it depends on the time of the call. Any state other than Valid is
// written as "expired".
QJsonObject tokenJson(const TokenInfo& t, World::TokenState state) {
    QJsonObject o;
    o.insert("access_token", t.token);
    o.insert("uid", t.uid);
    o.insert("terminal", t.terminal);
    o.insert("auth_code", t.authCode);
    o.insert("issued_at", static_cast<double>(t.issuedAt));
    o.insert("expires_at", static_cast<double>(t.expiresAt));
    o.insert("state", state == World::TokenState::Valid ? "valid" : "expired");
    return o;
}

}  // namespace

void addAdminApi(Router& router) {
    World& w = router.world();
    RequestLog& log = router.log();
    Scripts& scripts = router.scripts();
    auto route = [&](const char* method, const char* path, Handler h) { router.addAdmin(method, path, std::move(h)); };
    // Resolves the account argument, or answers 404.
    auto withAccount = [&w](Call& c, bool optional, QString* uid) -> std::optional<Reply> {
        // An empty result means that the handler goes on. *uid is then set, or left as it was when
        // an optional account is absent. A required account that is absent gives 400, an unknown
        // one 404, even where the argument is optional.
        const QString arg = accountArg(c);
        if (arg.isEmpty()) {
            if (optional) return std::nullopt;
            return fail(400, "\"account\" missing");
        }
        const auto a = w.find(arg);
        if (!a) return fail(404, "unknown account " + arg);
        *uid = a->uid;
        return std::nullopt;
    };

    route("GET", "ping", [&w](Call&) {
        QJsonObject o;
        o.insert("world", w.path());
        return ok(o);
    });

    // A token in the body takes precedence, and an account sent along with it is then not looked
    // at.
    route("POST", "tokens/expire", [&w, withAccount](Call& c) {
        int n = 0;
        if (c.body.contains("token")) {
            n = w.expireToken(c.body.value("token").toString());
        } else {
            QString uid;
            if (auto r = withAccount(c, true, &uid)) return *r;
            n = w.expireTokensOf(uid);  // no account: every token
        }
        QJsonObject o;
        o.insert("expired", n);
        return ok(o);
    });

    route("GET", "tokens", [&w, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, true, &uid)) return *r;
        QJsonArray list;
        // The state is worked out for the time of this call, so a token can change from valid to
        // expired between two requests.
        for (const TokenInfo& t : w.tokensOf(uid)) list.append(tokenJson(t, w.tokenState(t.token, c.now)));
        QJsonObject o;
        o.insert("tokens", list);
        return ok(o);
    });

    route("POST", "scripts", [&scripts](Call& c) {
        // Checked before parsing, so that a body which is not an object gets its own message.
        if (!c.bodyIsObject) return fail(400, "JSON object expected");
        QString error;
        const auto reply = ScriptedReply::fromJson(c.body, &error);
        if (!reply) return fail(400, error);
        scripts.add(*reply);
        QJsonObject o;
        o.insert("scripts", scripts.list());
        return ok(o);
    });

    route("GET", "scripts", [&scripts](Call&) {
        QJsonObject o;
        o.insert("scripts", scripts.list());
        return ok(o);
    });

    // Without a path in the body, clear() receives an empty string, just as it does from reset and
    // reload.
    route("POST", "scripts/clear", [&scripts](Call& c) {
        QJsonObject o;
        o.insert("cleared", scripts.clear(c.body.value("path").toString()));
        return ok(o);
    });

    route("GET", "requests", [&log](Call& c) {
        QJsonObject o;
        o.insert("requests", log.list(c.query("path")));
        return ok(o);
    });

    route("POST", "requests/clear", [&log](Call&) {
        log.clear();
        return ok();
    });

    // Answers 404 both for an unknown account and for a known one without a code; the error text
    // tells them apart. The age is in the unit of the clock: created at 940 and asked for at 1000
    // gives 60.
    route("GET", "code", [&w, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, false, &uid)) return *r;
        const auto code = w.lastCode(uid);
        if (!code) return fail(404, "no verification code was sent to this account");
        QJsonObject o;
        o.insert("uid", uid);
        o.insert("verify_code", code->verifyCode);
        o.insert("rand_code", code->randCode);
        o.insert("created_at", static_cast<double>(code->createdAt));
        o.insert("age_s", static_cast<double>(c.now - code->createdAt));
        o.insert("used", code->used);
        return ok(o);
    });

    route("POST", "code/age", [&w, withAccount](Call& c) {
        // The number must be a JSON number; "60" in quotes is refused.
        if (!c.body.value("seconds").isDouble()) return fail(400, "\"seconds\" missing");
        QString uid;
        if (auto r = withAccount(c, true, &uid)) return *r;
        QJsonObject o;
        o.insert("aged", w.ageCodes(uid, c.body.value("seconds").toInt()));
        return ok(o);
    });

    route("POST", "code/reset-limits", [&w, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, true, &uid)) return *r;
        w.resetCodeLimits(uid);
        return ok();
    });

    route("GET", "account", [&w, withAccount](Call& c) {
        QString uid;
        if (auto r = withAccount(c, false, &uid)) return *r;
        // The lookup is used without a check because withAccount has just found this uid. The
        // password is removed from the copy, not from the account itself.
        QJsonObject account = w.accountByUid(uid)->raw;
        account.remove("password");
        QJsonObject o;
        o.insert("account", account);
        return ok(o);
    });

    route("POST", "reset", [&w, &log, &scripts](Call&) {
        w.reset();
        log.clear();
        scripts.clear(QString());
        return ok();
    });

    route("POST", "reload", [&w, &log, &scripts](Call&) {
        QString error;
        // A failed reload answers 400 before the log and the scripts are touched, so both are
        // kept.
        if (!w.reload(&error)) return fail(400, error);
        log.clear();
        scripts.clear(QString());
        return ok();
    });
}

}  // namespace cloudsim
