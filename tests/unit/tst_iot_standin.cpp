// Device-cloud platform layer: the API client (in-process responder and the HTTPS bridge), the open
// account and the event channel (test hooks and a real MQTT broker on loopback).
#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "iot_sim.h"
#include "iotapiclient.h"
#include "iotconnectchannel.h"
#include "iotendpoint.h"
#include "iotoa.h"
#include "iotsmart.h"

namespace {

// Upper limit in milliseconds for waits on an answer. The QTRY macros go on as soon as their
// condition holds, so a generous value costs time only when a test fails.
constexpr int kWaitMs = 10000;

// A minimal HTTPS server on 127.0.0.1: one connection at a time, one request per connection.
class TinyHttpsServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        size_t missing = 0;  // bytes the Content-Length promises beyond the body sent
    };
    using Handler = std::function<Reply(const Request&)>;

    // The thread has to be joined before the members go, because destroying a std::thread that is
    // still joinable ends the program.
    ~TinyHttpsServer() { stop(); }

    // Binds to port 0, so the kernel picks a free port, and reads the number back with
    // getsockname; url() is valid once this returns true. After a false return stop() releases
    // whatever was opened so far, as it checks the thread, the socket and the context one by one.
    bool start(const QString& cert, const QString& key) {
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_chain_file(m_ctx, cert.toLocal8Bit().constData()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, key.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
            return false;
        }
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        const int yes = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_fd, 16) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return false;
        }
        m_port = ntohs(addr.sin_port);
        // Started last. run() reads m_fd and m_ctx without a lock, which is right only because
        // both are set before the thread exists and released after it has been joined.
        m_thread = std::thread([this] { run(); });
        return true;
    }

    // Joins before closing the socket and freeing the context, since the thread uses both. The
    // join takes up to one poll interval, or longer when a connection is being served, as that is
    // finished first. A second call finds nothing left to release. m_stop is not set back, so one
    // object serves for one start.
    void stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        if (m_ctx) SSL_CTX_free(m_ctx);
        m_ctx = nullptr;
    }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    void setHandler(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handler = std::move(handler);
    }
    // Returns a copy, so a test can go through the list while the server thread adds to it.
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    void clearRequests() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }

private:
    void run() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The limit of 50 ms keeps the loop from sitting in accept(), where it would not
            // notice m_stop. Connections are served on this same thread, one after the other, so
            // two handler calls never overlap.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(m_fd, nullptr, nullptr);
            if (client >= 0) serve(client);
        }
    }

    // Reads the header up to the blank line, then the body, records the request, sends one reply
    // and closes. A handshake that fails records nothing, and neither does a connection that ends
    // within the header. Tests rely on this to tell a client that refused the certificate from one
    // that sent its request.
    void serve(int client) {
        // Five seconds for a single read or write, so a client that falls silent cannot hold up
        // the only server thread, and with it stop(), for good.
        const timeval limit{5, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, client);
        if (SSL_accept(ssl) == 1) {
            std::string data;
            char buf[4096];
            size_t headerEnd = std::string::npos;
            // The blank line can be split between two reads, so the whole buffer is searched again
            // after each one. Bytes read beyond it are the start of the body and stay in data.
            while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                data.append(buf, static_cast<size_t>(n));
            }
            if (headerEnd != std::string::npos) {
                const QString head = QString::fromStdString(data.substr(0, headerEnd));
                const QStringList lines = head.split("\r\n");
                const QStringList first = lines.value(0).split(' ');
                size_t length = 0;
                for (const QString& line : lines.mid(1)) {
                    // 15 is the length of "content-length:". From "Content-Length: 27" the rest is
                    // " 27", trimmed and converted to 27. Without such a header, or with text that
                    // is no number, length is 0 and the body stays empty.
                    if (line.startsWith("content-length:", Qt::CaseInsensitive))
                        length = line.mid(15).trimmed().toULong();
                }
                // The 4 counts the blank line's own characters. With headerEnd at 120 and a length
                // of 27, reading goes on until data holds 151 bytes. If the client breaks off
                // earlier, the request is recorded with the shorter body.
                while (data.size() < headerEnd + 4 + length) {
                    const int n = SSL_read(ssl, buf, sizeof buf);
                    if (n <= 0) break;
                    data.append(buf, static_cast<size_t>(n));
                }
                Request request{first.value(0).toStdString(), first.value(1).toStdString(),
                                data.substr(headerEnd + 4, length)};
                // The request is recorded before the reply goes out, so a test that has its answer
                // also finds the request in requests(). The handler is copied under the lock and
                // called outside it, so a slow handler does not block setHandler() or requests().
                Handler handler;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(request);
                    handler = m_handler;
                }
                // Without a handler the reply is 404 with an empty object, which is the state that
                // init() restores before each test.
                const Reply reply = handler ? handler(request) : Reply{404, "{}"};
                const std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                                        " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                                        std::to_string(reply.body.size() + reply.missing) +
                                        "\r\nConnection: close\r\n\r\n" +
                                        reply.body;
                SSL_write(ssl, out.data(), static_cast<int>(out.size()));
                SSL_shutdown(ssl);
            }
        }
        SSL_free(ssl);
        // Entries that a refused handshake leaves in this thread's OpenSSL error queue would
        // otherwise still be there while the next connection is served.
        ERR_clear_error();
        close(client);
    }

    SSL_CTX* m_ctx = nullptr;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    Handler m_handler;
    std::vector<Request> m_requests;
};

// Waits up to a minute for the tool. One that cannot be started fails here as well, because
// waitForFinished() then returns false. On failure error receives the whole command and its error
// output; on success it is left alone, so a chain of calls can share one string and keep the
// message of the step that failed.
bool runOpenssl(const QStringList& args, QString* error) {
    QProcess p;
    p.start("openssl", args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = "openssl " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Lets the kernel choose a port and gives it up again when probe goes out of scope; 0 means that
// none was found. Nothing reserves the port after the return. Tests use the number in two ways: as
// the port of a broker they are about to start, and as an address where nobody listens.
int freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Debian's broker on a loopback port, in a process of its own.
class Broker {
public:
    ~Broker() { stop(); }

    // The second search covers the sbin directories, which an ordinary user's PATH often lacks. An
    // empty result means that the broker is not installed, and the tests that start one then skip
    // themselves.
    static QString binary() {
        QString path = QStandardPaths::findExecutable("mosquitto");
        if (path.isEmpty())
            path = QStandardPaths::findExecutable("mosquitto", {"/usr/sbin", "/usr/local/sbin"});
        return path;
    }

    // The test's TLS identity of the broker and its users: each "<name>" with password "pw-<name>"
    // reads its own "kvs/<name>/#"; "publisher" alone writes.
    struct Tls {
        QString caFile;
        QString certFile;
        QString keyFile;
    };
    // One rule shared by the broker's password file, loginReply() and Publisher, so that both ends
    // agree on a password without handing it around.
    static std::string passwordOf(const std::string& user) { return "pw-" + user; }

    // Writes the password, access and configuration files into this object's own directory, starts
    // the broker and returns true once the port accepts a TCP connection. The port is the caller's
    // choice, so a second Broker can take over the address of one that has gone.
    bool start(int port, const Tls& tls, const QStringList& users) {
        m_port = port;
        const QString passwords = m_dir.filePath("passwd");
        // mosquitto_passwd without its option for creating a file changes an existing one, so an
        // empty file has to be there before the first user is added.
        QFile empty(passwords);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        empty.close();
        // The broker's own tool writes the password file.
        QStringList all = users;
        all << "publisher";
        for (const QString& user : all) {
            QProcess tool;
            tool.start("mosquitto_passwd",
                       {"-b", passwords, user, QString::fromStdString(passwordOf(user.toStdString()))});
            if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return false;
        }
        QFile acl(m_dir.filePath("acl"));
        if (!acl.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        // The broker puts the user name in place of %u: "u1" may read "kvs/u1/#" and nothing of
        // "u2". Only "publisher" may write, and it has no right to read below "kvs/" except under
        // its own name.
        acl.write("user publisher\ntopic write kvs/#\n\npattern read kvs/%u/#\n");
        acl.close();
        QFile conf(m_dir.filePath("mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        QByteArray text = "allow_anonymous false\npersistence false\npassword_file " + passwords.toUtf8() +
                          "\nacl_file " + acl.fileName().toUtf8() + "\n";
        // When started as root, mosquitto switches to an unprivileged user, who could not read the
        // files in this private temporary directory. Naming root keeps it from switching.
        if (geteuid() == 0) text += "user root\n";
        text += "listener " + QByteArray::number(port) + " 127.0.0.1\ncafile " + tls.caFile.toUtf8() +
                "\ncertfile " + tls.certFile.toUtf8() + "\nkeyfile " + tls.keyFile.toUtf8() + "\n";
        conf.write(text);
        conf.close();
        m_process = std::make_unique<QProcess>();
        // Log lines and error text arrive in one stream, which output() reads.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(binary(), {"-c", conf.fileName()});
        if (!m_process->waitForStarted(5000)) return false;
        // Up to 100 attempts, since the process runs before its listener is ready. The state check
        // ends the loop early when the broker quits, for example over a configuration it rejects.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (m_process->state() != QProcess::Running) return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            if (probe.waitForConnected(100)) return true;
            // qWait runs the event loop, through which QProcess learns that the broker has ended.
            QTest::qWait(50);
        }
        return false;
    }

    // Asks the broker to end and kills it only after five seconds. The destructor gets here before
    // m_dir is destroyed, so the process is gone before its files are. Dropping m_process makes a
    // second call do nothing and lets output() return an empty string.
    void stop() {
        if (!m_process) return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
        m_process.reset();
    }

    int port() const { return m_port; }
    // Each call takes the text out of the process buffer, so the next call returns only what has
    // come since. A caller that needs the whole log has to add the pieces up.
    QString output() { return m_process ? QString::fromLocal8Bit(m_process->readAll()) : QString(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// Publishes like the command line client of the broker, through libmosquitto.
class Publisher {
public:
    ~Publisher() {
        if (!m_mosq) return;
        // Disconnecting comes first: without force, mosquitto_loop_stop waits for the network
        // thread, which ends only after the client has disconnected.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    // As the broker's "publisher" user, over TLS under caFile.
    bool connect(int port, const QString& caFile) {
        // A null id together with a clean session lets the library make up a client id, so several
        // publishers do not push each other off the broker.
        m_mosq = mosquitto_new(nullptr, true, nullptr);
        // The order matters: TLS and the credentials have to be set before the connection is
        // opened, and the chain stops at the first step that fails. The last step starts the
        // library's thread, which carries the network traffic from then on. The 30 is the
        // keep-alive time in seconds.
        return m_mosq &&
               mosquitto_tls_set(m_mosq, caFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr) ==
                   MOSQ_ERR_SUCCESS &&
               mosquitto_username_pw_set(m_mosq, "publisher", Broker::passwordOf("publisher").c_str()) ==
                   MOSQ_ERR_SUCCESS &&
               mosquitto_connect(m_mosq, "127.0.0.1", port, 30) == MOSQ_ERR_SUCCESS &&
               mosquitto_loop_start(m_mosq) == MOSQ_ERR_SUCCESS;
    }
    bool publish(const std::string& topic, const std::string& payload) {
        // Sent with QoS 1 and not retained, so a subscriber that comes later does not get it. A
        // true result means only that the library took the message; whether it arrived is judged
        // at the receiving end.
        return mosquitto_publish(m_mosq, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                 payload.data(), 1, false) == MOSQ_ERR_SUCCESS;
    }

private:
    mosquitto* m_mosq = nullptr;
};

// One answer of the API client.
struct ApiAnswer {
    // Tells which of reply and exception was filled in; the other one keeps its defaults.
    bool response = false;
    std::thread::id thread;
    bool whileSending = false;
    IotRequest request;
    IotResponse reply;
    IotException exception;
};

// Collects the client's answers on the thread they come in on and hands copies to the test thread
// under the lock. The callbacks made by send() keep a plain pointer to this object, so it has to
// live until the answers it waits for have come.
class ApiRecorder {
public:
    void add(ApiAnswer answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    std::vector<ApiAnswer> answers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }
    int count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_answers.size());
    }

    // Sends and records the answer; whileSending tells whether it came before send returned.
    void send(IIotApiClient* client, const IotRequest& request) {
        // Shared, because an answer may come after this function has returned and its locals are
        // gone. The flag is cleared just after client->send() returns, so an answer that reads
        // false certainly came after that call.
        auto sending = std::make_shared<std::atomic<bool>>(true);
        client->send(
            request,
            [this, sending](const IotRequest* r, const IotException* e) {
                ApiAnswer a;
                a.thread = std::this_thread::get_id();
                a.whileSending = *sending;
                // Request and exception are copied inside the callback, so the record does not
                // depend on how long the library keeps the objects behind the pointers.
                a.request = *r;
                a.exception = *e;
                add(a);
            },
            [this, sending](const IotRequest* r, const IotResponse* reply) {
                ApiAnswer a;
                a.response = true;
                a.thread = std::this_thread::get_id();
                a.whileSending = *sending;
                a.request = *r;
                a.reply = *reply;
                add(a);
            });
        *sending = false;
    }

private:
    std::mutex m_mutex;
    std::vector<ApiAnswer> m_answers;
};

// The default version and the client value set here are what httpBridge() expects to find again in
// the request body at the server.
IotRequest makeRequest(const std::string& path, const std::string& params,
                       const std::string& version = "1.0.2") {
    IotRequest r;
    r.path = path;
    r.apiVersion = version;
    r.params = params;
    r.clientValue = "client-token";
    return r;
}

// One answer of the open account.
struct OaAnswer {
    std::string id;
    bool success = false;
    int code = 0;
    std::string error;
    std::thread::id thread;
};

// One object takes both kinds of callback of the open account, sign-in results and user
// information, under one lock. The last text of a failure is not kept, and onUserInfo does not
// raise count(), so a test waits for user information through userInfoId().
class OaRecorder : public IIotOaCallback, public IIotOaUserInfoCallback {
public:
    void onSuccess(std::string requestId) override {
        // The success callback carries no code, so 200 is filled in here. The "accepted" row of
        // oaCloudLogin_data() expects this value.
        add({requestId, true, 200, {}, std::this_thread::get_id()});
    }
    void onFailure(std::string requestId, int code, std::string error, std::string) override {
        add({requestId, false, code, error, std::this_thread::get_id()});
    }
    void onUserInfo(std::string requestId, LVUserInfo info) override {
        // Information and id change under one lock, so once userInfoId() shows the awaited id,
        // userInfo() returns the data that came with it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_userInfo = info;
        m_userInfoId = requestId;
    }
    std::vector<OaAnswer> answers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }
    int count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_answers.size());
    }
    LVUserInfo userInfo() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_userInfo;
    }
    std::string userInfoId() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_userInfoId;
    }

private:
    void add(const OaAnswer& a) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(a);
    }
    std::mutex m_mutex;
    std::vector<OaAnswer> m_answers;
    LVUserInfo m_userInfo;
    std::string m_userInfoId;
};

// A downstream listener that wants the topics the program wants ("/thing/" or "/_thing/").
class DownstreamRecorder : public IMobileDownstreamListener {
public:
    struct Command {
        std::string topic;
        std::string payload;
        std::thread::id thread;
    };
    // With block set, this holds the calling library thread: entered tells the test that the call
    // is under way, and the wait lasts until release(). The command is stored before finished is
    // set, so finished means that nothing of this call is still to be recorded.
    void onCommand(std::string topic, std::string payload) override {
        if (block) {
            entered = true;
            std::unique_lock<std::mutex> lock(m_blockMutex);
            m_blockCv.wait(lock, [this] { return m_released; });
        }
        // Done before m_mutex is taken, so the recorder's lock is not held while the channel does
        // its own work.
        if (unregisterSelf) getSharedIotConnectChannel()->unregisterDownstreamListener(this);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back({topic, payload, std::this_thread::get_id()});
        finished = true;
    }
    // Notes each topic it is asked about, refused ones too, so asked() shows what reached the
    // listener and commands() what it took. The search is case-sensitive and needs both slashes:
    // "kvs/u1/Thing/status" and "kvs/u1/thing" are refused.
    bool shouldHandle(std::string topic) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_asked.push_back(topic);
        return topic.find("/thing/") != std::string::npos || topic.find("/_thing/") != std::string::npos;
    }
    std::vector<Command> commands() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    int count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_commands.size());
    }
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    void release() {
        {
            // Set under the mutex, so the waiting thread cannot miss the change between testing
            // its condition and falling asleep. The flag stays true, and later calls pass without
            // waiting.
            std::lock_guard<std::mutex> lock(m_blockMutex);
            m_released = true;
        }
        m_blockCv.notify_all();
    }

    // These two are plain flags that the library's thread reads, so a test has to set them before
    // it registers the listener.
    bool block = false;
    bool unregisterSelf = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};

private:
    std::mutex m_mutex;
    std::vector<Command> m_commands;
    std::vector<std::string> m_asked;
    std::mutex m_blockMutex;
    std::condition_variable m_blockCv;
    bool m_released = false;
};

// Keeps the reported states in order of arrival, with the reporting thread at the same index of a
// second list. A test notes size() before it acts and passes that position to seen(), so earlier
// reports of the same state do not count.
class StateRecorder : public IChannelConnectListener {
public:
    void onConnectStateChange(int state) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back(state);
        m_threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> states() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    // True when state was reported at or after position from.
    bool seen(int state, size_t from = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = from; i < m_states.size(); ++i)
            if (m_states[i] == state) return true;
        return false;
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states.size();
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_states;
    std::vector<std::thread::id> m_threads;
};

// Registers for the scope of a test.
struct DownstreamRegistration {
    // Declare the registration after its listener: locals are destroyed in reverse order, so the
    // listener is unregistered before it goes away.
    explicit DownstreamRegistration(IMobileDownstreamListener* l) : listener(l) {
        getSharedIotConnectChannel()->registerDownstreamListener(listener);
    }
    ~DownstreamRegistration() { getSharedIotConnectChannel()->unregisterDownstreamListener(listener); }
    IMobileDownstreamListener* listener;
};
// The counterpart for connection states, with the same rule that it is declared after its
// listener.
struct StateRegistration {
    explicit StateRegistration(IChannelConnectListener* l) : listener(l) {
        getSharedIotConnectChannel()->registerConnectListener(listener);
    }
    ~StateRegistration() { getSharedIotConnectChannel()->unregisterConnectListener(listener); }
    IChannelConnectListener* listener;
};

std::string json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// A device-cloud sign-in; topic empty: the account's own.
std::string loginReply(const std::string& token, const std::string& identity, const std::string& topic = {}) {
    // Topic and broker sign-in follow from the identity: "u1" gives "kvs/u1/#", user "u1" and
    // password "pw-u1", which is what Broker::start() sets up for a user of that name. Tests that
    // need a reply the library must refuse pass a topic of their own or change single fields.
    return json(QJsonObject{
        {"code", 200},
        {"message", "success"},
        {"data", QJsonObject{{"iotToken", QString::fromStdString(token)},
                             {"identityId", QString::fromStdString(identity)},
                             {"loginId", "user@example.com"},
                             {"loginName", "User"},
                             {"phone", "5550100"},
                             {"mqttTopic", QString::fromStdString(topic.empty() ? "kvs/" + identity + "/#" : topic)},
                             {"mqttUsername", QString::fromStdString(identity)},
                             {"mqttPassword", QString::fromStdString(Broker::passwordOf(identity))}}}});
}

}  // namespace

namespace QTest {
template <>
inline char* toString(const std::string& s) {
    // With this specialisation a failing QCOMPARE prints both strings; without it the message
    // would lack the values.
    return QTest::toString(QString::fromStdString(s));
}
}  // namespace QTest

// Exercises the library's process-wide parts from outside: the API client, the shared open account
// and the shared event channel. A test sets the endpoint and, where needed, a responder or server
// handler, starts a request, and then reads a recorder that the library's threads fill. Since all
// this state outlives a single test, init() puts it back to defaults, and cleanup() signs out and
// drains the channel. Certificates, the HTTPS server and m_client are made once in initTestCase().
// Tests that need the server or the broker skip themselves when it could not be set up.
class IotStandinTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void smartInitKeepsNoState();
    void apiClientCountsCreations();
    void responderAnswersOffThreadInOrder_data();
    void responderAnswersOffThreadInOrder();
    void responderOutcome_data();
    void responderOutcome();
    void clientWithoutCloudOrResponderFails();

    void httpBridge_data();
    void httpBridge();
    void httpBridgeUnreachable();
    void httpBridgeCutShort();
    void httpBridgeRefusesUntrustedServer();

    void oaLocalAnswersWithTheReturnedId_data();
    void oaLocalAnswersWithTheReturnedId();
    void oaEmptyCodeRefusedWithoutRequest();
    void oaAnswerBeforeReturn();
    void oaNeverAnswer();
    void oaCloudLogin_data();
    void oaCloudLogin();
    void oaCloudUnreachable();

    void channelHooksDeliverOnLibraryThread();
    void channelUnregisterStopsDeliveries();
    void channelUnregisterWaitsForCallbackInProgress();
    void channelListenerMayUnregisterItself();
    void channelMqttDeliversSubscribedTopics();
    void channelMqttReconnects();
    void channelMqttBrokerStartsLate();
    void channelMqttForeignTopicRefused_data();
    void channelMqttForeignTopicRefused();
    void channelMqttUntrustedBrokerRefused_data();
    void channelMqttUntrustedBrokerRefused();

private:
    // Signs in through the test server with the broker as event channel; check QTest::currentTestFailed.
    void signIn(const Broker& broker, const std::string& identity, const QString& caFile = QString());
    // Waits until everything queued on the channel's thread so far has been delivered.
    void flushChannel();

    // Callbacks are compared with this id, since the library must deliver them on a thread other
    // than the test's.
    std::thread::id m_mainThread;
    QTemporaryDir m_certDir;
    QString m_caFile;
    QString m_otherCaFile;
    Broker::Tls m_tls;       // the broker's identity under the test CA
    Broker::Tls m_otherTls;  // one under the other CA
    Broker::Tls m_wrongHostTls;  // one under the other CA for another host name
    Broker::Tls m_expiredTls;    // an expired one under the other CA
    QString m_bothCasFile;       // the test CA and the other CA
    // False when the certificates or the server could not be made. The tests that need them then
    // skip with m_httpWhyNot as the reason, and the rest still run.
    bool m_httpReady = false;
    QString m_httpWhyNot;
    TinyHttpsServer m_server;
    IIotApiClient* m_client = nullptr;  // one client for the run, as the program keeps it
    // One status query through the HTTP bridge to url, trusting caFile; its single answer.
    ApiAnswer askStatus(const std::string& url, const std::string& caFile);
};

// Makes what the tests share. Trouble with openssl or the server is not a failed test here: ok
// turns false, the && chains pass over the remaining steps, and error keeps the reason for the
// skip messages.
void IotStandinTest::initTestCase() {
    // Writing to a connection that the other side has closed raises SIGPIPE, which by default ends
    // the process. When it is ignored, the write just returns an error.
    signal(SIGPIPE, SIG_IGN);
    mosquitto_lib_init();
    m_client = createIotApiClient();
    QVERIFY(m_client);
    m_mainThread = std::this_thread::get_id();
    QVERIFY(m_certDir.isValid());

    QString cert, key, error;
    // KVS_TEST_CA may name a directory with a ready CA and server certificate, which spares making
    // them here. The second CA and the faulty certificates are made in m_certDir in either case.
    const QString shared = QString::fromLocal8Bit(qgetenv("KVS_TEST_CA"));
    bool ok = true;
    if (!shared.isEmpty()) {
        m_caFile = shared + "/ca.pem";
        cert = shared + "/server.pem";
        key = shared + "/server.key";
    } else {
        m_caFile = m_certDir.filePath("ca.pem");
        cert = m_certDir.filePath("server.pem");
        key = m_certDir.filePath("server.key");
        const QString caKey = m_certDir.filePath("ca.key");
        const QString csr = m_certDir.filePath("server.csr");
        const QString ext = m_certDir.filePath("server.ext");
        QFile extFile(ext);
        ok = extFile.open(QIODevice::WriteOnly);
        extFile.write(
            "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
            "extendedKeyUsage=serverAuth\n");
        // Closed explicitly, because openssl is a separate process and must find the text on disk.
        extFile.close();
        // Three steps: a self-signed CA, a key with a signing request, and the request signed by
        // that CA with the extensions from the file above.
        ok = ok &&
             runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                         "/CN=iot test CA", "-keyout", caKey, "-out", m_caFile},
                        &error) &&
             runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", key,
                         "-out", csr},
                        &error) &&
             runOpenssl({"x509", "-req", "-in", csr, "-CA", m_caFile, "-CAkey", caKey, "-CAcreateserial",
                         "-days", "2", "-extfile", ext, "-out", cert},
                        &error);
    }
    // A second CA that signed nothing the server uses, and a broker identity of its own.
    m_otherCaFile = m_certDir.filePath("other-ca.pem");
    const QString otherExt = m_certDir.filePath("other.ext");
    QFile otherExtFile(otherExt);
    ok = ok && otherExtFile.open(QIODevice::WriteOnly) &&
         otherExtFile.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n") > 0;
    otherExtFile.close();
    m_tls = {m_caFile, cert, key};
    // The caFile in a Tls value goes into the broker's own configuration. Which CA the client
    // trusts is set separately, through the endpoint.
    m_otherTls = {m_otherCaFile, m_certDir.filePath("other-server.pem"), m_certDir.filePath("other-server.key")};
    ok = ok &&
         runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=other CA",
                     "-keyout", m_certDir.filePath("other-ca.key"), "-out", m_otherCaFile},
                    &error) &&
         runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                     m_otherTls.keyFile, "-out", m_certDir.filePath("other-server.csr")},
                    &error) &&
         runOpenssl({"x509", "-req", "-in", m_certDir.filePath("other-server.csr"), "-CA", m_otherCaFile,
                     "-CAkey", m_certDir.filePath("other-ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                     otherExt, "-out", m_otherTls.certFile},
                    &error);
    // A certificate for another host name under the other CA, and a bundle trusting both CAs: the
    // broker's certificate is then trusted but names the wrong host.
    const QString wrongExt = m_certDir.filePath("wrong.ext");
    QFile wrongExtFile(wrongExt);
    ok = ok && wrongExtFile.open(QIODevice::WriteOnly) &&
         wrongExtFile.write("subjectAltName=DNS:other.example\nextendedKeyUsage=serverAuth\n") > 0;
    wrongExtFile.close();
    m_wrongHostTls = {m_otherCaFile, m_certDir.filePath("wrong-server.pem"), m_certDir.filePath("wrong-server.key")};
    m_bothCasFile = m_certDir.filePath("both-cas.pem");
    ok = ok &&
         runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=other.example", "-keyout",
                     m_wrongHostTls.keyFile, "-out", m_certDir.filePath("wrong-server.csr")},
                    &error) &&
         runOpenssl({"x509", "-req", "-in", m_certDir.filePath("wrong-server.csr"), "-CA", m_otherCaFile,
                     "-CAkey", m_certDir.filePath("other-ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                     wrongExt, "-out", m_wrongHostTls.certFile},
                    &error);
    // An expired certificate for this host under the other CA.
    m_expiredTls = {m_otherCaFile, m_certDir.filePath("expired-server.pem"), m_certDir.filePath("expired-server.key")};
    // With -days -1 the validity ends one day before now. The extensions come from otherExt, so
    // the address matches, and the bundle trusts the CA: only the dates are wrong.
    ok = ok &&
         runOpenssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                     m_expiredTls.keyFile, "-out", m_certDir.filePath("expired-server.csr")},
                    &error) &&
         runOpenssl({"x509", "-req", "-in", m_certDir.filePath("expired-server.csr"), "-CA", m_otherCaFile,
                     "-CAkey", m_certDir.filePath("other-ca.key"), "-CAcreateserial", "-days", "-1", "-extfile",
                     otherExt, "-out", m_expiredTls.certFile},
                    &error);
    {
        QFile a(m_caFile), b(m_otherCaFile), both(m_bothCasFile);
        // The line break between the two keeps the end marker of the first certificate and the
        // start marker of the second on separate lines, even if the first file lacks a final
        // newline.
        ok = ok && a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && both.open(QIODevice::WriteOnly) &&
             both.write(a.readAll() + "\n" + b.readAll()) > 0;
    }
    // Started only when all the certificates are there, so one failed step skips every test that
    // depends on m_httpReady, including those that need just the first pair.
    if (ok && !m_server.start(cert, key)) {
        ok = false;
        error = "the test HTTPS server did not start";
    }
    m_httpReady = ok;
    m_httpWhyNot = error;
}

// A default endpoint has neither a device cloud nor a broker, and a null accept rule lets the
// simulated account take any code that is not empty. Clearing the recorded requests matters to the
// tests that count them.
void IotStandinTest::init() {
    iotsim::clearResponder();
    iotsim::setOaMode(iotsim::OaMode::Normal);
    iotsim::setOaAccepts(nullptr);
    iotSetEndpoint(IotEndpoint());
    m_server.setHandler(nullptr);
    m_server.clearRequests();
}

// Signing out comes first, so that a channel opened by the test is closed. Draining comes last:
// what was queued before it is delivered now and not during the next test.
void IotStandinTest::cleanup() {
    getSharedIotOpenAccount()->logout();
    iotSetEndpoint(IotEndpoint());
    iotsim::clearResponder();
    flushChannel();
}

void IotStandinTest::cleanupTestCase() {
    // The server thread is joined here, before the members it uses are destroyed.
    m_server.stop();
    delete m_client;
}

void IotStandinTest::smartInitKeepsNoState() {
    IIotSmart* smart = getSharedIotSmart();
    QVERIFY(smart);
    QCOMPARE(getSharedIotSmart(), smart);
    IotSmartConfig config;
    config.appKey = "12345678";
    config.securityBlob = std::string(344, 'A');
    smart->init(config);
    // Initialisation changes nothing the other libraries do.
    QVERIFY(!getSharedIotOpenAccount()->isLogin());
}

void IotStandinTest::apiClientCountsCreations() {
    // Taken as a starting value, because the count covers the whole process and m_client is
    // already part of it.
    const int before = iotsim::apiClientCreations();
    IIotApiClient* a = createIotApiClient();
    IIotApiClient* b = createIotApiClient();
    QVERIFY(a && b && a != b);
    QCOMPARE(iotsim::apiClientCreations(), before + 2);
    delete a;  // a destroyed client stops cleanly
    delete b;
}

void IotStandinTest::responderAnswersOffThreadInOrder_data() {
    QTest::addColumn<int>("delayMs");
    QTest::newRow("immediate") << 0;
    QTest::newRow("delayed") << 20;
}

void IotStandinTest::responderAnswersOffThreadInOrder() {
    QFETCH(int, delayMs);
    // The responder hands params back in both outcomes, so each answer can be matched with the
    // request it belongs to.
    iotsim::setResponder(
        [](const IotRequest& request, IotResponse* response, IotException* exception) {
            if (request.path == "/fail") {
                exception->code = 7000;
                exception->message = request.params;
                return false;
            }
            response->code = 200;
            response->message = "success";
            response->data = request.params;
            return true;
        },
        delayMs);
    IIotApiClient* client = m_client;
    ApiRecorder recorder;
    const int n = 30;
    // Every third request fails: 2, 5, 8 and so on up to 29, ten of the 30. Failures and successes
    // therefore have to keep one common order.
    for (int i = 0; i < n; ++i) {
        // The request dies and its memory is reused right after send.
        auto request = std::make_unique<IotRequest>(
            makeRequest(i % 3 == 2 ? "/fail" : "/ok", "{\"n\":" + std::to_string(i) + "}"));
        recorder.send(client, *request);
        // A client that had kept only a pointer would now answer with "overwritten" or with freed
        // memory. The comparisons below thus show that send() took a copy.
        request->path = "overwritten";
        request->params = "overwritten";
        request.reset();
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), n, kWaitMs);

    // One more request answered after all others: no second answer arrived for any of them.
    recorder.send(client, makeRequest("/ok", "{\"n\":-1}"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), n + 1, kWaitMs);

    const std::vector<ApiAnswer> answers = recorder.answers();
    for (int i = 0; i < n; ++i) {
        const ApiAnswer& a = answers[static_cast<size_t>(i)];
        const std::string params = "{\"n\":" + std::to_string(i) + "}";
        QCOMPARE(a.request.params, params);  // in order, and the request was copied
        QCOMPARE(a.request.path, std::string(i % 3 == 2 ? "/fail" : "/ok"));
        QCOMPARE(a.request.clientValue, std::string("client-token"));
        QCOMPARE(a.response, i % 3 != 2);
        if (a.response) {
            QCOMPARE(a.reply.code, 200);
            QCOMPARE(a.reply.data, params);
        } else {
            QCOMPARE(a.exception.code, 7000);
            QCOMPARE(a.exception.message, params);
        }
        QVERIFY(a.thread != m_mainThread);
        // With a delay of 20 ms the answer must come after send() has returned. Without a delay
        // the library's thread may be quicker, so that row is not checked.
        if (delayMs > 0) QVERIFY(!a.whileSending);
    }
    QCOMPARE(answers.back().request.params, std::string("{\"n\":-1}"));
}

void IotStandinTest::responderOutcome_data() {
    QTest::addColumn<int>("kind");  // 0 response, 1 exception, 2 the responder throws
    QTest::addColumn<bool>("expectResponse");
    QTest::addColumn<int>("expectCode");
    QTest::addColumn<QString>("expectText");
    // What the responder returns decides, not the code: 404 with true arrives as a response, while
    // false arrives as an exception with the code that was set. A throw is turned into an
    // exception with code -1 and does not bring down the library's thread.
    QTest::newRow("response") << 0 << true << 404 << "not here";
    QTest::newRow("exception") << 1 << false << 42 << "nope";
    QTest::newRow("responder throws") << 2 << false << -1 << "boom";
}

void IotStandinTest::responderOutcome() {
    QFETCH(int, kind);
    QFETCH(bool, expectResponse);
    QFETCH(int, expectCode);
    QFETCH(QString, expectText);
    iotsim::setResponder([kind](const IotRequest&, IotResponse* response, IotException* exception) {
        if (kind == 2) throw std::runtime_error("boom");
        if (kind == 1) {
            *exception = IotException{42, "nope"};
            return false;
        }
        response->code = 404;
        response->message = "not here";
        return true;
    });
    ApiRecorder recorder;
    recorder.send(m_client, makeRequest("/thing/status/get", "{\"iotId\":\"d1\"}", "1.0.4"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const ApiAnswer a = recorder.answers().front();
    QCOMPARE(a.response, expectResponse);
    if (expectResponse) {
        QCOMPARE(a.reply.code, expectCode);
        QCOMPARE(QString::fromStdString(a.reply.message), expectText);
    } else {
        QCOMPARE(a.exception.code, expectCode);
        // A part of the text is enough, so the library may put words of its own around what was
        // thrown.
        QVERIFY2(QString::fromStdString(a.exception.message).contains(expectText),
                 a.exception.message.c_str());
    }
}

// init() has left neither a device cloud nor a responder. The request must still end in an answer,
// an exception with code -1 on the library's thread, so a caller is not left waiting.
void IotStandinTest::clientWithoutCloudOrResponderFails() {
    ApiRecorder recorder;
    recorder.send(m_client, makeRequest("/thing/properties/get", "{\"iotId\":\"d1\"}"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const ApiAnswer a = recorder.answers().front();
    QVERIFY(!a.response);
    QCOMPARE(a.exception.code, -1);
    QVERIFY(a.thread != m_mainThread);
}

// A reply whose "code" is a whole number that fits an int counts as a response, whatever that
// number or the HTTP status says: 401 and 500 are handed on for the caller to judge. A body
// without such a code, or one that is not JSON, becomes an exception with code -1.
void IotStandinTest::httpBridge_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("expectResponse");
    QTest::addColumn<int>("expectCode");
    QTest::addColumn<QString>("expectMessage");
    QTest::addColumn<QString>("expectData");

    // The data text is the parsed value written out again, not a slice of the body: the keys are
    // sent as b, a and come back as a, b.
    QTest::newRow("success") << 200
                             << R"({"code":200,"message":"success","data":{"b":[1,2],"a":{"value":1}}})"
                             << true << 200 << "success"
                             << R"({"a":{"value":1},"b":[1,2]})";
    QTest::newRow("array data") << 200 << R"({"code":200,"message":"success","data":[1,"x"]})" << true << 200
                                << "success"
                                << R"([1,"x"])";
    QTest::newRow("cloud code") << 200 << R"({"code":401,"message":"identity expired"})" << true << 401
                                << "identity expired"
                                << "";
    QTest::newRow("http error with envelope")
        << 500 << R"({"code":500,"message":"server error"})" << true << 500 << "server error"
        << "";
    QTest::newRow("not json") << 200 << "<html>nothing</html>" << false << -1 << ""
                              << "";
    QTest::newRow("json without code") << 200 << R"({"message":"success"})" << false << -1 << ""
                                       << "";
    QTest::newRow("http error without json") << 502 << "bad gateway" << false << -1 << ""
                                             << "";
    // 200.5 would become a plausible 200 if it were simply cut, and 1e30 does not fit an int at
    // all. Both must be refused before any conversion.
    QTest::newRow("fraction code") << 200 << R"({"code":200.5,"data":{}})" << false << -1 << "" << "";
    QTest::newRow("huge code") << 200 << R"({"code":1e30,"data":{}})" << false << -1 << "" << "";
    // No conversion from text either: "200" in quotes is not accepted as the number 200.
    QTest::newRow("text code") << 200 << R"({"code":"200","data":{}})" << false << -1 << "" << "";
    QTest::newRow("null code") << 200 << R"({"code":null,"data":{}})" << false << -1 << "" << "";
    // 5 << 20 is 5,242,880 characters of padding. The envelope is well formed, so the size alone
    // is the reason for the refusal.
    QTest::newRow("body over the cap")
        << 200 << QString(R"({"code":200,"data":{"pad":")") + QString(5 << 20, 'a') + R"("}})" << false << -1
        << "" << "";
}

// A body shorter than its Content-Length is no reply, even when what arrived is a whole envelope.
void IotStandinTest::httpBridgeCutShort() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    m_server.setHandler([](const TinyHttpsServer::Request&) {
        // The body has 42 bytes and the header promises 50 more, that is 92. The connection closes
        // after the 42, which would parse as a complete success.
        return TinyHttpsServer::Reply{200, R"({"code":200,"message":"success","data":{}})", 50};
    });
    const ApiAnswer a = askStatus(m_server.url().toStdString(), m_caFile.toStdString());
    QVERIFY(!a.response);
    QCOMPARE(a.exception.code, -1);
}

// Waits in a loop of its own, because a QTRY macro returns without a value on failure and so
// cannot stand in a function that has a result. The limit is kWaitMs / 10 = 1000 rounds of 10 ms.
// If no answer comes, the result is a default ApiAnswer, whose response is also false; callers
// therefore check the exception code too.
ApiAnswer IotStandinTest::askStatus(const std::string& url, const std::string& caFile) {
    IotEndpoint where;
    where.deviceCloudUrl = url;
    where.caFile = caFile;
    iotSetEndpoint(where);
    ApiRecorder recorder;
    recorder.send(m_client, makeRequest("/thing/status/get", R"({"iotId":"dev-1"})", "1.0.4"));
    for (int i = 0; i < kWaitMs / 10 && recorder.count() < 1; ++i) QTest::qWait(10);
    return recorder.count() > 0 ? recorder.answers().front() : ApiAnswer{};
}

void IotStandinTest::httpBridge() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, expectResponse);
    QFETCH(int, expectCode);
    QFETCH(QString, expectMessage);
    QFETCH(QString, expectData);

    // Status and body are captured by value, since the handler runs on the server's thread.
    m_server.setHandler([status, body](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{status, body.toStdString()};
    });
    // The address ends in a slash on purpose: the path seen by the server must still come out as
    // "/iot/api/thing/properties/get", without a doubled slash.
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString() + "/";
    where.caFile = m_caFile.toStdString();
    iotSetEndpoint(where);

    ApiRecorder recorder;
    recorder.send(m_client, makeRequest("/thing/properties/get", R"({"iotId":"dev-1"})"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const ApiAnswer a = recorder.answers().front();
    QVERIFY(a.thread != m_mainThread);
    QCOMPARE(a.response, expectResponse);
    if (expectResponse) {
        QCOMPARE(a.reply.code, expectCode);
        QCOMPARE(QString::fromStdString(a.reply.message), expectMessage);
        QCOMPARE(QString::fromStdString(a.reply.data), expectData);
    } else {
        QCOMPARE(a.exception.code, expectCode);
        // Only the presence of a message is checked for exceptions, which is why their rows leave
        // expectMessage empty.
        QVERIFY(!a.exception.message.empty());
    }

    const std::vector<TinyHttpsServer::Request> seen = m_server.requests();
    // Exactly one request for each row, so the client does not repeat a call after an error such
    // as the 502.
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].method, std::string("POST"));
    QCOMPARE(seen[0].path, std::string("/iot/api/thing/properties/get"));
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(seen[0].body)).object();
    QCOMPARE(sent.value("apiVersion").toString(), QString("1.0.2"));
    QCOMPARE(sent.value("clientValue").toString(), QString("client-token"));
    // params is handed over as text but has to travel as a JSON object. Sent as a quoted string,
    // toObject() would give an empty object and the comparison would fail.
    QCOMPARE(sent.value("params").toObject(), QJsonObject({{"iotId", "dev-1"}}));
}

void IotStandinTest::httpBridgeUnreachable() {
    // The port was free a moment ago and nothing listens on it, so the connection itself fails and
    // no reply is involved.
    const int port = freeLoopbackPort();
    QVERIFY(port > 0);
    IotEndpoint where;
    where.deviceCloudUrl = QStringLiteral("https://127.0.0.1:%1").arg(port).toStdString();
    where.caFile = m_caFile.toStdString();
    iotSetEndpoint(where);
    ApiRecorder recorder;
    recorder.send(m_client, makeRequest("/thing/status/get", R"({"iotId":"dev-1"})", "1.0.4"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const ApiAnswer a = recorder.answers().front();
    QVERIFY(!a.response);
    QCOMPARE(a.exception.code, -1);
    QVERIFY(!a.exception.message.empty());
}

void IotStandinTest::httpBridgeRefusesUntrustedServer() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    m_server.setHandler([](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{200, R"({"code":200,"message":"success","data":{}})"};
    });
    // Trusts a CA that did not sign the server.
    const ApiAnswer a = askStatus(m_server.url().toStdString(), m_otherCaFile.toStdString());
    QVERIFY(!a.response);
    QCOMPARE(a.exception.code, -1);
    // No recorded request means that the client broke off during the handshake, before it sent
    // anything of the call.
    QVERIFY(m_server.requests().empty());
}

void IotStandinTest::oaLocalAnswersWithTheReturnedId_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("expectSuccess");
    QTest::newRow("accepted") << "good-code" << true;
    QTest::newRow("refused") << "bad-code" << false;
}

void IotStandinTest::oaLocalAnswersWithTheReturnedId() {
    QFETCH(QString, code);
    QFETCH(bool, expectSuccess);
    iotsim::setOaAccepts([](const std::string& c) { return c == "good-code"; });
    IIotOpenAccount* account = getSharedIotOpenAccount();
    QCOMPARE(getSharedIotOpenAccount(), account);
    OaRecorder recorder;
    // Two sign-ins in a row with one recorder: the ids must differ, and the answers must come in
    // the order of the calls, each under the id that its own call returned.
    const std::string first = account->loginWithAuthCode(code.toStdString(), &recorder);
    const std::string second = account->loginWithAuthCode(code.toStdString(), &recorder);
    QVERIFY(!first.empty());
    QVERIFY(first != second);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 2, kWaitMs);
    const std::vector<OaAnswer> answers = recorder.answers();
    QCOMPARE(answers[0].id, first);
    QCOMPARE(answers[1].id, second);
    for (const OaAnswer& a : answers) {
        QCOMPARE(a.success, expectSuccess);
        QVERIFY(a.thread != m_mainThread);
        if (!expectSuccess) QVERIFY(a.code != 200);
    }
    QCOMPARE(account->isLogin(), expectSuccess);
    // A sign-in through the account also shows in the API client, even one created long before:
    // its client value is filled after a success and stays empty after a refusal.
    QCOMPARE(m_client->getClientValue().empty(), !expectSuccess);
}

void IotStandinTest::oaEmptyCodeRefusedWithoutRequest() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    // This server would accept any code. The refusal with 400 and the empty request list therefore
    // show that the library itself turned the empty code down.
    m_server.setHandler([](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{200, loginReply("tok", "u1")};
    });
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString();
    where.caFile = m_caFile.toStdString();
    iotSetEndpoint(where);
    OaRecorder recorder;
    const std::string id = getSharedIotOpenAccount()->loginWithAuthCode("", &recorder);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const OaAnswer a = recorder.answers().front();
    QCOMPARE(a.id, id);
    QVERIFY(!a.success);
    QCOMPARE(a.code, 400);
    QVERIFY(a.thread != m_mainThread);
    QVERIFY(m_server.requests().empty());
    QVERIFY(!getSharedIotOpenAccount()->isLogin());
}

void IotStandinTest::oaAnswerBeforeReturn() {
    // The login call returns only after the callback has run on another thread. A caller that held
    // a lock across the call which its callback also takes would therefore hang in this mode.
    iotsim::setOaMode(iotsim::OaMode::AnswerBeforeReturn);
    OaRecorder recorder;
    const std::string id = getSharedIotOpenAccount()->loginWithAuthCode("any-code", &recorder);
    // No waiting: the answer is complete when the id comes back.
    QCOMPARE(recorder.count(), 1);
    const OaAnswer a = recorder.answers().front();
    QCOMPARE(a.id, id);
    QVERIFY(a.success);
    QVERIFY(a.thread != m_mainThread);

    // An empty code is refused in this mode as well, and the refusal too is complete when the id
    // comes back.
    const std::string refused = getSharedIotOpenAccount()->loginWithAuthCode("", &recorder);
    QCOMPARE(recorder.count(), 2);
    QCOMPARE(recorder.answers().back().id, refused);
    QCOMPARE(recorder.answers().back().code, 400);
}

void IotStandinTest::oaNeverAnswer() {
    iotsim::setOaMode(iotsim::OaMode::NeverAnswer);
    OaRecorder recorder;
    const std::string unanswered = getSharedIotOpenAccount()->loginWithAuthCode("any-code", &recorder);
    const std::string unansweredEmpty = getSharedIotOpenAccount()->loginWithAuthCode("", &recorder);
    QVERIFY(!unanswered.empty());
    // The mode in force at the time of the login call decides. Going back to Normal does not bring
    // answers for the two calls made before.
    iotsim::setOaMode(iotsim::OaMode::Normal);
    const std::string answered = getSharedIotOpenAccount()->loginWithAuthCode("any-code", &recorder);
    // Answers come in request order, so the earlier ones would have come first.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    QCOMPARE(recorder.answers().front().id, answered);
    QVERIFY(unanswered != answered && unansweredEmpty != answered);
}

// A sign-in succeeds only with code 200 and a token that is a string. A refusal by the cloud keeps
// its own code and message, while a reply that cannot be used gives -1. The "trailing text" row
// adds one character to an otherwise good reply, so the body has to be valid as a whole.
void IotStandinTest::oaCloudLogin_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("expectSuccess");
    QTest::addColumn<int>("expectCode");
    QTest::addColumn<QString>("expectError");
    QTest::addColumn<bool>("broker");
    QTest::newRow("accepted") << 200 << QString::fromStdString(loginReply("tok-123", "u1")) << true << 200
                              << "" << false;
    QTest::newRow("refused") << 200 << R"({"code":401,"message":"invalid auth code","data":{}})" << false
                             << 401 << "invalid auth code" << false;
    QTest::newRow("not json") << 200 << "<html>" << false << -1 << "" << false;
    QTest::newRow("no token") << 200 << R"({"code":200,"message":"success","data":{}})" << false << -1 << ""
                              << false;
    QTest::newRow("token a number") << 200 << R"({"code":200,"message":"success","data":{"iotToken":123}})"
                                    << false << -1 << "" << false;
    QTest::newRow("trailing text") << 200 << QString::fromStdString(loginReply("tok-123", "u1")) + "x" << false
                                   << -1 << "" << false;
    // With an event broker the session needs its broker sign-in: without one it is a failed sign-in.
    const QJsonObject good =
        QJsonDocument::fromJson(QByteArray::fromStdString(loginReply("tok-123", "u1"))).object();
    // An undefined value marks a key that is taken out of the reply; any other value replaces the
    // good one.
    const struct {
        const char* name;
        const char* key;
        QJsonValue value;
    } kBrokerRows[] = {{"without mqttUsername", "mqttUsername", QJsonValue::Undefined},
                       {"without mqttPassword", "mqttPassword", QJsonValue::Undefined},
                       {"mqttUsername a number", "mqttUsername", 7},
                       {"mqttPassword empty", "mqttPassword", ""}};
    // Each row spoils one field of the reply that the "accepted" row uses, so that field alone
    // explains the failure. The broker column is true here because the fields matter only when the
    // endpoint names a broker.
    for (const auto& row : kBrokerRows) {
        QJsonObject data = good.value("data").toObject();
        if (row.value.isUndefined()) {
            data.remove(row.key);
        } else {
            data.insert(row.key, row.value);
        }
        QJsonObject reply = good;
        reply.insert("data", data);
        QTest::newRow(row.name) << 200 << QString::fromStdString(json(reply)) << false << -1
                                << "invalid reply: no event broker sign-in" << true;
    }
}

void IotStandinTest::oaCloudLogin() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, expectSuccess);
    QFETCH(int, expectCode);
    QFETCH(QString, expectError);
    QFETCH(bool, broker);
    m_server.setHandler([status, body](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{status, body.toStdString()};
    });
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString();
    where.caFile = m_caFile.toStdString();
    // Only these rows put a broker into the endpoint. The "refused" and "accepted" rows run
    // without one and so open no event channel.
    if (broker) {
        // A broker that is never reached: the failed sign-in starts no channel.
        where.mqttHost = "127.0.0.1";
        where.mqttPort = freeLoopbackPort();
    }
    iotSetEndpoint(where);

    IIotOpenAccount* account = getSharedIotOpenAccount();
    OaRecorder recorder;
    const std::string id = account->loginWithAuthCode("auth-xyz", &recorder);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    const OaAnswer a = recorder.answers().front();
    QCOMPARE(a.id, id);
    QCOMPARE(a.success, expectSuccess);
    QCOMPARE(a.code, expectCode);
    // An empty expectError means that the text is not checked, not that it has to be empty.
    if (!expectError.isEmpty()) QCOMPARE(QString::fromStdString(a.error), expectError);
    QVERIFY(a.thread != m_mainThread);

    const std::vector<TinyHttpsServer::Request> seen = m_server.requests();
    // Counted after the answer has come: one sign-in makes one request, also when the reply is
    // unusable.
    QCOMPARE(seen.size(), size_t(1));
    QCOMPARE(seen[0].path, std::string("/iot/oa/login"));
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(seen[0].body)).object(),
             QJsonObject({{"authCode", "auth-xyz"}}));

    QCOMPARE(account->isLogin(), expectSuccess);
    // The token from the reply becomes the API client's client value; after a failed sign-in there
    // must be none.
    QCOMPARE(m_client->getClientValue(), std::string(expectSuccess ? "tok-123" : ""));
    if (expectSuccess) {
        const std::string infoId = account->getUserInfo(&recorder);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.userInfoId(), infoId, kWaitMs);
        QCOMPARE(recorder.userInfo().identityId, std::string("u1"));
        QCOMPARE(recorder.userInfo().loginId, std::string("user@example.com"));
        QCOMPARE(recorder.userInfo().loginName, std::string("User"));
        QCOMPARE(recorder.userInfo().phone, std::string("5550100"));
        // Signing out takes effect before the call returns, so the next two checks do not wait.
        account->logout();
        QVERIFY(!account->isLogin());
        QVERIFY(m_client->getClientValue().empty());
    }
}

void IotStandinTest::oaCloudUnreachable() {
    const int port = freeLoopbackPort();
    QVERIFY(port > 0);
    IotEndpoint where;
    where.deviceCloudUrl = QStringLiteral("https://127.0.0.1:%1").arg(port).toStdString();
    iotSetEndpoint(where);
    OaRecorder recorder;
    // A sign-in that gets no reply still ends in one failure under the returned id. The code -1
    // sets it apart from a refusal by the cloud, such as 401, and from the 400 for an empty code.
    const std::string id = getSharedIotOpenAccount()->loginWithAuthCode("auth-xyz", &recorder);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    QCOMPARE(recorder.answers().front().id, id);
    QVERIFY(!recorder.answers().front().success);
    QCOMPARE(recorder.answers().front().code, -1);
}

void IotStandinTest::channelHooksDeliverOnLibraryThread() {
    DownstreamRecorder downstream;
    StateRecorder states;
    DownstreamRegistration d(&downstream);
    StateRegistration s(&states);
    // If the second registration counted, each topic would appear twice in asked() below and each
    // accepted command twice in commands().
    getSharedIotConnectChannel()->registerDownstreamListener(
        &downstream);  // a second registration is ignored

    // State reports and messages go through the same queue, so the order of these calls is the
    // order of delivery.
    iotsim::reportConnectState(IOT_CHANNEL_CONNECTING);
    iotsim::pushDownstream("kvs/u1/thing/status", "one");
    iotsim::pushDownstream("kvs/u1/other", "two");
    iotsim::pushDownstream("kvs/u1/_thing/event/notify", "three");
    iotsim::pushDownstream("kvs/u1/Thing/status", "four");
    iotsim::pushDownstream("kvs/u1/thing", "five");
    iotsim::reportConnectState(IOT_CHANNEL_CONNECTED);
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), size_t(2), kWaitMs);

    // The state after the messages came last: every message has been handled by now.
    QCOMPARE(states.states(), std::vector<int>({IOT_CHANNEL_CONNECTING, IOT_CHANNEL_CONNECTED}));
    QCOMPARE(downstream.asked(),
             std::vector<std::string>({"kvs/u1/thing/status", "kvs/u1/other", "kvs/u1/_thing/event/notify",
                                       "kvs/u1/Thing/status", "kvs/u1/thing"}));
    const auto commands = downstream.commands();
    QCOMPARE(commands.size(), size_t(2));
    QCOMPARE(commands[0].topic, std::string("kvs/u1/thing/status"));
    QCOMPARE(commands[0].payload, std::string("one"));
    QCOMPARE(commands[1].topic, std::string("kvs/u1/_thing/event/notify"));
    QCOMPARE(commands[1].payload, std::string("three"));
    for (const auto& c : commands) QVERIFY(c.thread != m_mainThread);
    for (const auto& t : states.threads()) QVERIFY(t != m_mainThread);
}

void IotStandinTest::channelUnregisterStopsDeliveries() {
    DownstreamRecorder first;
    DownstreamRecorder second;
    IIotConnectChannel* channel = getSharedIotConnectChannel();
    auto firstRegistration = std::make_unique<DownstreamRegistration>(&first);
    DownstreamRegistration keep(&second);

    iotsim::pushDownstream("a/thing/1", "m1");
    // Waits for second and then reads first without waiting, which counts on listeners being
    // called in the order they were registered.
    QTRY_COMPARE_WITH_TIMEOUT(second.count(), 1, kWaitMs);
    QCOMPARE(first.count(), 1);

    firstRegistration.reset();
    iotsim::pushDownstream("a/thing/2", "m2");
    QTRY_COMPARE_WITH_TIMEOUT(second.count(), 2, kWaitMs);
    QCOMPARE(first.count(), 1);
    // After unregistering, the listener is not even asked whether it wants a topic, so this count
    // stays at 1 as well.
    QCOMPARE(first.asked().size(), size_t(1));

    StateRecorder states;
    channel->registerConnectListener(&states);
    channel->unregisterConnectListener(&states);
    iotsim::reportConnectState(IOT_CHANNEL_DISCONNECTED);
    // The message follows the state report in the queue. Once second has received it, a report to
    // states would already have arrived.
    iotsim::pushDownstream("a/thing/3", "m3");
    QTRY_COMPARE_WITH_TIMEOUT(second.count(), 3, kWaitMs);
    QCOMPARE(states.size(), size_t(0));
}

void IotStandinTest::channelUnregisterWaitsForCallbackInProgress() {
    auto blocking = std::make_unique<DownstreamRecorder>();
    blocking->block = true;
    IIotConnectChannel* channel = getSharedIotConnectChannel();
    channel->registerDownstreamListener(blocking.get());
    iotsim::pushDownstream("a/thing/1", "m1");
    // Only when entered is set is the callback really under way; unregistering earlier would not
    // meet a call in progress.
    QTRY_VERIFY_WITH_TIMEOUT(blocking->entered, kWaitMs);

    std::atomic<bool> returned{false};
    std::atomic<bool> finishedAtReturn{false};
    // Unregistering must not return while the listener is being called, because a caller may
    // destroy the listener right afterwards. It runs on a thread of its own here, since it stays
    // blocked until release() below.
    std::thread other([&] {
        channel->unregisterDownstreamListener(blocking.get());
        finishedAtReturn = blocking->finished.load();
        returned = true;
    });
    QTest::qWait(100);
    // Only stored at this point. A failing QVERIFY leaves the test at once, and destroying other
    // while it is still joinable would end the program.
    const bool waited = !returned;  // still inside the listener's call
    blocking->release();
    other.join();
    QVERIFY(waited);
    QVERIFY(finishedAtReturn);
    blocking.reset();  // destroyed right after unregistering; nothing reaches it any more

    DownstreamRecorder sentinel;
    DownstreamRegistration s(&sentinel);
    // A message after the destruction shows that the channel still works and no longer touches the
    // old listener.
    iotsim::pushDownstream("a/thing/2", "m2");
    QTRY_COMPARE_WITH_TIMEOUT(sentinel.count(), 1, kWaitMs);
}

void IotStandinTest::channelListenerMayUnregisterItself() {
    DownstreamRecorder self;
    // Unregistering normally waits for a callback in progress. Called from that very callback, it
    // would wait for itself, so the channel has to let this case through.
    self.unregisterSelf = true;
    DownstreamRecorder sentinel;
    DownstreamRegistration selfRegistration(&self);  // unregistering twice is harmless
    DownstreamRegistration s(&sentinel);
    iotsim::pushDownstream("a/thing/1", "m1");
    iotsim::pushDownstream("a/thing/2", "m2");
    QTRY_COMPARE_WITH_TIMEOUT(sentinel.count(), 2, kWaitMs);
    // The sentinel has received both messages, so the second one has passed through the queue, and
    // self got only the first.
    QCOMPARE(self.count(), 1);
}

void IotStandinTest::signIn(const Broker& broker, const std::string& identity, const QString& caFile) {
    m_server.setHandler([identity](const TinyHttpsServer::Request& r) {
        if (r.path != "/iot/oa/login") return TinyHttpsServer::Reply{404, "{}"};
        return TinyHttpsServer::Reply{200, loginReply("tok-" + identity, identity)};
    });
    // The endpoint has a single CA file for the HTTPS sign-in and for the broker. A bundle passed
    // in caFile must therefore contain the test CA, or the sign-in fails before the broker
    // matters.
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString();
    where.caFile = (caFile.isEmpty() ? m_caFile : caFile).toStdString();
    where.mqttHost = "127.0.0.1";
    where.mqttPort = broker.port();
    iotSetEndpoint(where);
    OaRecorder recorder;
    getSharedIotOpenAccount()->loginWithAuthCode("auth", &recorder);
    // A check that fails here returns from this function only, not from the test that called it,
    // which is why callers ask for currentTestFailed() afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    QVERIFY(recorder.answers().front().success);
}

void IotStandinTest::flushChannel() {
    DownstreamRecorder marker;
    DownstreamRegistration r(&marker);
    // The topic has to contain "/thing/", or marker would refuse it and the wait would run out.
    // Other listeners registered at the time are offered this message too.
    iotsim::pushDownstream("flush/thing/marker", "");
    QTRY_COMPARE_WITH_TIMEOUT(marker.count(), 1, kWaitMs);
}

void IotStandinTest::channelMqttDeliversSubscribedTopics() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    if (Broker::binary().isEmpty()) QSKIP("mosquitto is not installed");
    Broker broker;
    QVERIFY2(broker.start(freeLoopbackPort(), m_tls, {"u1", "u2"}), qPrintable(broker.output()));

    DownstreamRecorder downstream;
    StateRecorder states;
    DownstreamRegistration d(&downstream);
    StateRegistration s(&states);
    signIn(broker, "u1");
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTED), kWaitMs);
    // Connecting has to be reported before connected, so the first entry is checked and not merely
    // its presence somewhere in the list.
    QCOMPARE(states.states().front(), int(IOT_CHANNEL_CONNECTING));

    Publisher publisher;
    QVERIFY(publisher.connect(broker.port(), m_caFile));
    const std::string status =
        R"({"method":"thing.status","params":{"iotId":"d1","status":{"value":1,"time":5}}})";
    // Four messages test two filters. The one for u2 must not reach this account at all, while
    // "kvs/u1/misc" reaches the listener and is refused there. That makes three topics in asked()
    // and two in commands().
    QVERIFY(publisher.publish("kvs/u1/thing/status", status));
    QVERIFY(publisher.publish("kvs/u2/thing/status", "another account"));
    QVERIFY(publisher.publish("kvs/u1/misc", "not wanted"));
    QVERIFY(publisher.publish("kvs/u1/_thing/event/notify", "bind"));
    // The last message published is a wanted one and serves as the end mark: with order kept on
    // the way, the two before it have been dealt with when it arrives.
    QTRY_COMPARE_WITH_TIMEOUT(downstream.count(), 2, kWaitMs);

    const auto commands = downstream.commands();
    QCOMPARE(commands[0].topic, std::string("kvs/u1/thing/status"));
    QCOMPARE(commands[0].payload, status);
    QCOMPARE(commands[1].topic, std::string("kvs/u1/_thing/event/notify"));
    QCOMPARE(commands[1].payload, std::string("bind"));
    QVERIFY(commands[0].thread != m_mainThread);
    QCOMPARE(downstream.asked(),
             std::vector<std::string>({"kvs/u1/thing/status", "kvs/u1/misc", "kvs/u1/_thing/event/notify"}));

    // Logging out closes the channel.
    const size_t before = states.size();
    getSharedIotOpenAccount()->logout();
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_DISCONNECTED, before), kWaitMs);
}

void IotStandinTest::channelMqttReconnects() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    if (Broker::binary().isEmpty()) QSKIP("mosquitto is not installed");
    auto broker = std::make_unique<Broker>();
    // The port is kept for the second broker, because the channel goes on trying the address it
    // was given at sign-in.
    const int port = freeLoopbackPort();
    QVERIFY2(broker->start(port, m_tls, {"u7"}), qPrintable(broker->output()));

    DownstreamRecorder downstream;
    StateRecorder states;
    DownstreamRegistration d(&downstream);
    StateRegistration s(&states);
    signIn(*broker, "u7");
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTED), kWaitMs);

    size_t mark = states.size();
    broker.reset();  // the broker goes away
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_DISCONNECTED, mark), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTING, mark), kWaitMs);
    const std::vector<int> lost = states.states();
    // Compares the first two reports after the loss: with mark at 2 these are entries 2 and 3. The
    // waits above make sure that both exist. Later entries are left out, as further attempts may
    // add more.
    QCOMPARE(
        std::vector<int>(lost.begin() + static_cast<long>(mark), lost.begin() + static_cast<long>(mark) + 2),
        std::vector<int>({IOT_CHANNEL_DISCONNECTED, IOT_CHANNEL_CONNECTING}));

    mark = states.size();
    broker = std::make_unique<Broker>();
    QVERIFY2(broker->start(port, m_tls, {"u7"}), qPrintable(broker->output()));
    // Allows more than kWaitMs, since the pause between two attempts of the channel comes on top
    // of the connection itself.
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTED, mark), 20000);

    // Subscribed again after the reconnection.
    Publisher publisher;
    QVERIFY(publisher.connect(port, m_caFile));
    // There was no new sign-in and the new broker knows nothing of the old session, so this
    // message arrives only if the channel subscribed again by itself.
    QVERIFY(publisher.publish("kvs/u7/thing/properties", "after reconnect"));
    QTRY_COMPARE_WITH_TIMEOUT(downstream.count(), 1, kWaitMs);
    QCOMPARE(downstream.commands().front().payload, std::string("after reconnect"));
}

void IotStandinTest::channelMqttBrokerStartsLate() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    if (Broker::binary().isEmpty()) QSKIP("mosquitto is not installed");
    Broker broker;
    const int port = freeLoopbackPort();
    QVERIFY(port > 0);

    StateRecorder states;
    StateRegistration s(&states);
    // Signed in while no broker listens yet: the channel keeps trying.
    m_server.setHandler([](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{200, loginReply("tok-late", "late")};
    });
    // Set up by hand and not through signIn(), which takes the port from the Broker: before
    // start() that would still be 0.
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString();
    where.caFile = m_caFile.toStdString();
    where.mqttHost = "127.0.0.1";
    where.mqttPort = port;
    iotSetEndpoint(where);
    OaRecorder recorder;
    getSharedIotOpenAccount()->loginWithAuthCode("auth", &recorder);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    // The sign-in does not depend on the broker being there: it succeeds, and the connection is
    // left to the channel.
    QVERIFY(recorder.answers().front().success);
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTING), kWaitMs);
    QVERIFY(!states.seen(IOT_CHANNEL_CONNECTED));

    QVERIFY2(broker.start(port, m_tls, {"late"}), qPrintable(broker.output()));
    QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTED), 20000);
}

// A topic is accepted only below the account's own level, with "#" as a whole last level and no
// other wildcard. "kvs/u10/#" begins with the text "kvs/u1", so a comparison without the following
// slash would let it through. In the last three rows the topic does match the identity, and the
// identity itself is at fault: it contains a slash, is a wildcard or is empty.
void IotStandinTest::channelMqttForeignTopicRefused_data() {
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("topic");
    QTest::newRow("another account") << "u1" << "kvs/u2/#";
    QTest::newRow("a longer account") << "u1" << "kvs/u10/#";
    QTest::newRow("everything") << "u1" << "#";
    QTest::newRow("every account") << "u1" << "kvs/+/#";
    QTest::newRow("wildcard below") << "u1" << "kvs/u1/+/status";
    QTest::newRow("hash not last") << "u1" << "kvs/u1/#/status";
    QTest::newRow("hash inside a level") << "u1" << "kvs/u1/thing#";
    QTest::newRow("only the account level") << "u1" << "kvs/u1";
    QTest::newRow("identity with a level") << "u1/u2" << "kvs/u1/u2/#";
    QTest::newRow("wildcard identity") << "+" << "kvs/+/#";
    QTest::newRow("empty identity") << "" << "kvs//#";
}

void IotStandinTest::channelMqttForeignTopicRefused() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    QFETCH(QString, identity);
    QFETCH(QString, topic);
    m_server.setHandler([identity, topic](const TinyHttpsServer::Request&) {
        return TinyHttpsServer::Reply{200, loginReply("tok-x", identity.toStdString(), topic.toStdString())};
    });
    // The endpoint names a broker so that the topic matters at all. Nothing listens there, which
    // is enough, because the sign-in has to fail before any connection is tried.
    IotEndpoint where;
    where.deviceCloudUrl = m_server.url().toStdString();
    where.caFile = m_caFile.toStdString();
    where.mqttHost = "127.0.0.1";
    where.mqttPort = freeLoopbackPort();
    iotSetEndpoint(where);
    StateRecorder states;
    StateRegistration s(&states);
    OaRecorder recorder;
    getSharedIotOpenAccount()->loginWithAuthCode("auth", &recorder);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.count(), 1, kWaitMs);
    QVERIFY(!recorder.answers().front().success);
    QVERIFY(!getSharedIotOpenAccount()->isLogin());
    // A state report already queued would be delivered before the marker. Without this wait the
    // next check could pass merely because it came too early.
    flushChannel();
    QVERIFY(!states.seen(IOT_CHANNEL_CONNECTING));  // nothing was subscribed
}

void IotStandinTest::channelMqttUntrustedBrokerRefused_data() {
    // The number is an index into the list of certificates in the test below. The first and the
    // last row use the same certificate and differ only in whether its CA is trusted.
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("bundle");  // the installation trusts both CAs
    QTest::newRow("untrusted CA") << 0 << false;    // a CA that the installation does not trust
    QTest::newRow("other host name") << 1 << true;  // a trusted CA, a certificate for another host
    QTest::newRow("expired") << 2 << true;          // a trusted CA, an expired certificate
    QTest::newRow("control: trusted") << 0 << true;
}

void IotStandinTest::channelMqttUntrustedBrokerRefused() {
    if (!m_httpReady) QSKIP(qPrintable("no test HTTPS server: " + m_httpWhyNot));
    if (Broker::binary().isEmpty()) QSKIP("mosquitto is not installed");
    QFETCH(int, which);
    QFETCH(bool, bundle);
    const Broker::Tls tls[] = {m_otherTls, m_wrongHostTls, m_expiredTls};
    Broker broker;
    QVERIFY2(broker.start(freeLoopbackPort(), tls[which], {"u3"}), qPrintable(broker.output()));
    StateRecorder states;
    StateRegistration s(&states);
    // The sign-in itself succeeds in each row, because the HTTPS server's CA is trusted with and
    // without the bundle. Only the broker's certificate varies.
    signIn(broker, "u3", bundle ? m_bothCasFile : QString());
    if (QTest::currentTestFailed()) return;
    if (which == 0 && bundle) {  // the certificate is sound: the refusals above are for their fault
        QTRY_VERIFY_WITH_TIMEOUT(states.seen(IOT_CHANNEL_CONNECTED), kWaitMs);
        return;
    }
    // Two connections seen by the broker: the first attempt ended without a session and the channel
    // tried again. The channel never reported a connection and is still trying.
    QString log;
    // output() empties the buffer, so each round appends to log; otherwise the count would cover
    // only the newest piece.
    QTRY_VERIFY_WITH_TIMEOUT((log += broker.output()).count("New connection from 127.0.0.1") >= 2, 20000);
    QVERIFY(states.seen(IOT_CHANNEL_CONNECTING));
    QVERIFY2(!states.seen(IOT_CHANNEL_CONNECTED), qPrintable(log));
    // The last state may differ for a moment between two attempts, so this waits until the channel
    // is connecting again.
    QTRY_COMPARE_WITH_TIMEOUT(states.states().back(), int(IOT_CHANNEL_CONNECTING), kWaitMs);
}

KVS_TEST_MAIN(IotStandinTest)
#include "tst_iot_standin.moc"
