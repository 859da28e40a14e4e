#pragma once

#include <httplib.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "HttpTypes.h"
#include "Signature.h"

namespace cloudsim {

class World;
class RequestLog;
class Scripts;

// One received request as a handler sees it.
struct Call {
    Call(const httplib::Request& request, HeaderLines lines) : req(request), headers(std::move(lines)) {}

    const httplib::Request& req;
    HeaderLines headers;
    QJsonObject body;  // the JSON body when it is an object
    bool bodyIsObject = false;
    QString token;    // the bearer token ("" when none)
    QString uid;      // account of a valid token (routes with Auth::Token or Auth::Optional)
    int64_t now = 0;  // Unix seconds

    QString header(const std::string& name) const;
    bool hasQuery(const char* key) const { return req.has_param(key); }
    QString query(const char* key) const { return QString::fromStdString(req.get_param_value(key)); }
};

using Handler = std::function<Reply(Call&)>;

enum class Auth {
    None,      // no token looked at
    Token,     // a valid bearer token is required, else "token expired"
    Optional,  // the token's account is resolved when the token is valid; never rejected
};

struct Route {
    std::string method;  // "GET", "POST", ...
    std::string path;    // exact path, or a prefix when prefix is true
    HeaderSet headers = HeaderSet::None;
    Auth auth = Auth::None;
    Handler handler;
    bool prefix = false;
    bool logged = true;        // admin routes are neither logged nor scriptable
    bool iotEnvelope = false;  // scripted codes answer {"code","message","data"} (device-cloud routes)
    bool objectStore = false;  // matches only requests to an object-store host, the others never
};

// Whether a Host header names an object-store bucket: "<bucket>.oss-<name>.<domain>[:port]".
bool isObjectStoreHost(const std::string& host);

// The envelope {"code","msg","data"} with HTTP status 200.
Reply envelope(int code, const QString& msg, const QJsonObject& data = QJsonObject());
Reply jsonReply(int status, const QJsonObject& object);
// The device cloud's envelope {"code","message","data"} with HTTP status 200.
Reply iotEnvelope(int code, const QString& message, const QJsonValue& data = QJsonObject());

// Dispatches every request: log, scripted replies, header and signature checks, token, handler.
class Router {
public:
    Router(World& world, RequestLog& log, Scripts& scripts, const SignatureCheck& signature);

    void add(Route route);
    // An admin route under "/_admin/": neither logged nor scriptable.
    void addAdmin(const char* method, const std::string& path, Handler handler);
    void install(httplib::Server& server);

    // Wakes and cuts short every delayed reply, for shutting down.
    void stop();

    World& world() { return m_world; }
    RequestLog& log() { return m_log; }
    Scripts& scripts() { return m_scripts; }
    const SignatureCheck& signature() const { return m_signature; }

private:
    void handle(const httplib::Request& req, httplib::Response& res);
    const Route* match(const std::string& method, const std::string& path, bool storeHost,
                       bool* pathKnown) const;
    bool sleepFor(int ms);

    World& m_world;
    RequestLog& m_log;
    Scripts& m_scripts;
    const SignatureCheck& m_signature;
    std::vector<Route> m_routes;

    std::mutex m_stopMutex;
    std::condition_variable m_stopCv;
    bool m_stopping = false;
};

}  // namespace cloudsim
