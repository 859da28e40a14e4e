/*
 * Takes each request that httplib hands over through one sequence: find the route, log the
 * request, apply a scripted reply, check the signed headers, resolve the token, run the handler,
 * then send and record the answer. The first stage that produces a reply decides it, and the later
 * checks are skipped. Routes are tried in the order they were added and are read without a lock,
 * so they must all be added before the server starts serving.
 */
#include "Router.h"

#include <QDateTime>
#include <QJsonDocument>
#include <chrono>
#include <iostream>

#include "Codes.h"
#include "RequestLog.h"
#include "Scripts.h"
#include "TlsServer.h"
#include "World.h"

namespace cloudsim {

namespace {

// httplib puts the connection's addresses into its header map under these names; the client did
// not send them as headers.
bool isInternalHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Prefers the head text held by TlsServer. When that gives no lines, they are rebuilt from
// httplib's map, which need not keep the order of arrival or the original spacing.
HeaderLines headerLinesOf(const httplib::Request& req) {
    HeaderLines lines = parseHead(TlsServer::currentHead());
    if (!lines.empty()) return lines;
    for (const auto& h : req.headers) {
        if (isInternalHeader(h.first)) continue;
        lines.push_back({h.first + ": " + h.second, h.first, h.second});
    }
    return lines;
}

// Cut at the first "?" and left undecoded: "/a?x=1?y" gives "x=1?y".
std::string rawQuery(const httplib::Request& req) {
    const size_t q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

}  // namespace

// The first matching line wins; a missing header gives a null string.
QString Call::header(const std::string& name) const {
    for (const auto& h : headers)
        if (sameName(h.name, name)) return QString::fromStdString(h.value);
    return QString();
}

Reply envelope(int code, const QString& msg, const QJsonObject& data) {
    QJsonObject o;
    o.insert("code", code);
    o.insert("msg", msg);
    o.insert("data", data);
    return jsonReply(200, o);
}

Reply iotEnvelope(int code, const QString& message, const QJsonValue& data) {
    QJsonObject o;
    o.insert("code", code);
    o.insert("message", message);
    o.insert("data", data);
    return jsonReply(200, o);
}

Reply jsonReply(int status, const QJsonObject& object) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return r;
}

Router::Router(World& world, RequestLog& log, Scripts& scripts, const SignatureCheck& signature)
    : m_world(world), m_log(log), m_scripts(scripts), m_signature(signature) {}

void Router::add(Route route) { m_routes.push_back(std::move(route)); }

// The path comes without a leading slash: "x" becomes "/_admin/x". The header set and auth stay
// None, so the handler runs without signature or token checks.
void Router::addAdmin(const char* method, const std::string& path, Handler handler) {
    Route r;
    r.method = method;
    r.path = "/_admin/" + path;
    r.logged = false;
    r.handler = std::move(handler);
    add(std::move(r));
}

void Router::install(httplib::Server& server) {
    // The handler captures this, so the router must outlive the server's use of it.
    auto h = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    server.Get(".*", h);
    server.Post(".*", h);
    server.Put(".*", h);
    server.Delete(".*", h);
    server.Patch(".*", h);
    // Reached when a handler throws. The reason goes to stderr while the client gets a fixed body.
    // Since send() in handle() was not reached, the log entry stays without a reply.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::cerr << "cloudsim: handler failed: " << what << std::endl;
        res.status = 500;
        res.set_content("{\"code\":500,\"msg\":\"internal error\",\"data\":{}}", "application/json");
    });
}

void Router::stop() {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    // Set under the mutex, so a thread between testing the flag and starting to wait cannot miss
    // the wake-up. The flag is not reset, so later delays end at once.
    m_stopping = true;
    m_stopCv.notify_all();
}

// True when the whole delay has passed, false when stop() cut it short. wait_for returns the
// flag's value, hence the negation.
bool Router::sleepFor(int ms) {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// "b.oss-x.example:8443" passes; "b.oss-x" fails because no dot follows the store name, and
// ".oss-x.example" fails because the bucket is empty.
bool isObjectStoreHost(const std::string& host) {
    const size_t dot = host.find('.');
    return dot != std::string::npos && dot > 0 && host.compare(dot + 1, 4, "oss-") == 0 &&
           host.find('.', dot + 1) != std::string::npos;
}

// The first route with both path and method wins, so an exact route must be added before a prefix
// route of the same method that covers it. pathKnown turns true when a path fits, even if no
// method does, which lets handle() tell 405 from 404. Routes for the other kind of host do not
// count.
const Route* Router::match(const std::string& method, const std::string& path, bool storeHost,
                           bool* pathKnown) const {
    *pathKnown = false;
    for (const auto& r : m_routes) {
        if (r.objectStore != storeHost) continue;
        const bool pathMatches = r.prefix ? path.rfind(r.path, 0) == 0 : path == r.path;
        if (!pathMatches) continue;
        *pathKnown = true;
        if (r.method == method) return &r;
    }
    return nullptr;
}

void Router::handle(const httplib::Request& req, httplib::Response& res) {
    const int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
    Call call{req, headerLinesOf(req)};
    call.now = nowMs / 1000;

    bool pathKnown = false;
    const Route* route = match(req.method, req.path, isObjectStoreHost(req.get_header_value("Host")), &pathKnown);
    // Without a route the path alone decides, so unknown paths are logged too, except those under
    // the admin prefix.
    const bool logged = route ? route->logged : req.path.rfind("/_admin/", 0) != 0;

    int64_t logId = 0;
    if (logged) {
        LoggedRequest entry;
        entry.timeMs = nowMs;
        entry.method = req.method;
        entry.path = req.path;
        entry.query = rawQuery(req);
        for (const auto& h : call.headers) entry.headerLines.push_back(h.raw);
        entry.body = req.body;
        // Added before any delay or handler runs, so the request can be seen in the log while its
        // answer is pending.
        logId = m_log.add(std::move(entry));
    }

    // Each return from handle() goes through here, so the log records the status and body given to
    // the client.
    auto send = [&](const Reply& reply, bool scripted) {
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType.c_str());
        if (logged) m_log.setReply(logId, reply.status, reply.body, scripted);
    };

    std::optional<ScriptedReply> script;
    // Taking a script uses up one of its counts, so it is done only for logged requests. It does
    // not depend on a route: a script can also answer a path that has none.
    if (logged) script = m_scripts.take(req.method, req.path);
    if (script) {
        // The delay blocks the thread serving this request; stop() ends it early with a 503.
        if (script->delayMs > 0 && !sleepFor(script->delayMs)) {
            Reply r = envelope(codes::kNotFound, "shutting down");
            r.status = 503;
            send(r, true);
            return;
        }
        // A script with a code or raw body answers here, before signature and token are looked at.
        // One with only a delay or a status falls through to normal handling.
        if (script->replacesReply()) {
            Reply r;
            if (script->hasRawBody) {
                r.body = script->rawBody;
                r.contentType = script->contentType;
            } else if (route && route->iotEnvelope) {
                r = iotEnvelope(script->code, script->msg, script->data);
            } else {
                r = envelope(script->code, script->msg, script->data);
            }
            if (script->httpStatus) r.status = script->httpStatus;
            send(r, true);
            return;
        }
    }

    Reply reply;
    if (!route) {
        reply = pathKnown ? envelope(codes::kMethodNotAllowed, "method not allowed")
                          : envelope(codes::kNotFound, "not found");
        // envelope() sets HTTP 200, so the real status has to be put in afterwards.
        reply.status = pathKnown ? 405 : 404;
    } else {
        std::string why;
        if (!m_signature.check(call.headers, route->headers, call.now, &why)) {
            std::cerr << "cloudsim: " << req.method << " " << req.path << ": " << why << std::endl;
            // Signature and token failures keep HTTP 200 and show only in the envelope's code; the
            // detailed reason goes to stderr.
            reply = envelope(codes::kSignatureError, "signature error");
        } else {
            if (!req.body.empty()) {
                const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body));
                // Malformed JSON or an array gives an empty body with bodyIsObject false, and the
                // handler still runs, so it must judge that itself.
                call.bodyIsObject = doc.isObject();
                call.body = doc.object();
            }
            const QString auth = call.header("Authorization");
            // Skips the six letters of the scheme: "Bearer abc" gives "abc", a bare "Bearer" an
            // empty token.
            if (auth.startsWith("Bearer")) call.token = auth.mid(6).trimmed();
            bool authorised = true;
            if (route->auth != Auth::None) {
                QString uid;
                const bool valid = m_world.tokenState(call.token, call.now, &uid) == World::TokenState::Valid;
                if (valid) call.uid = uid;
                // With Auth::Optional an invalid token still passes, but uid stays empty, so such
                // handlers must allow for that.
                authorised = valid || route->auth == Auth::Optional;
            }
            reply = authorised ? route->handler(call) : envelope(codes::kTokenExpired, "token expired");
        }
    }
    // Reached with a script only when it did not replace the reply; its status then overrides the
    // handler's or the error's.
    if (script && script->httpStatus) reply.status = script->httpStatus;
    send(reply, script.has_value());
}

}  // namespace cloudsim
