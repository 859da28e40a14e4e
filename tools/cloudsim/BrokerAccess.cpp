/*
 * Hands out short-lived users of an MQTT broker by rewriting its password and access files.
 * start() has to come first: it creates the publisher, which may write below kvs/, and grant()
 * then adds one user for each session, which may read below its own uid. Both keep their entries
 * in one list, write the two files from it, signal the broker to reload and sign in as the new
 * user until that works. A mutex guards the list and the publisher's credentials.
 */
#include "BrokerAccess.h"

#include <mosquitto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <signal.h>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <chrono>
#include <cstdio>
#include <utility>
#include <thread>

namespace cloudsim {

namespace {

constexpr int kSaltBytes = 12;
// The length of a SHA-512 result, matching the digest used in passwordLine.
constexpr int kHashBytes = 64;
constexpr int kIterations = 101;   // what mosquitto_passwd uses
constexpr size_t kMaxGrants = 1000;  // older sessions lose their broker access
constexpr int kReloadTimeoutMs = 5000;

QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n);
    return b;
}

QString randomHex(int bytes) { return QString::fromLatin1(randomBytes(bytes).toHex()); }

// QSaveFile writes to a temporary file and renames it on commit, so a broker that reads at this
// moment finds the old content or the whole new one. A failed write also shows up at commit.
bool writePrivate(const QString& path, const QByteArray& content, std::string* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = "cannot write " + path.toStdString();
        return false;
    }
    // Set before the content is written, so that the credentials are never in a file others may
    // read.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(content);
    if (!f.commit()) {
        *error = "cannot write " + path.toStdString();
        return false;
    }
    return true;
}

// One sign-in attempt: 0 accepted, a CONNACK code when refused, -1 when no answer came.
int tryConnect(const BrokerEndpoint& where, const BrokerCredentials& who,
               std::chrono::steady_clock::time_point deadline) {
    struct Answer {
        bool done = false;
        int rc = -1;
    } answer;
    // A null client id requires a clean session, hence the true. The address of answer comes back
    // to the callback as obj, so the client is destroyed before answer goes out of scope.
    mosquitto* mosq = mosquitto_new(nullptr, true, &answer);
    if (!mosq) return -1;
    std::string why;
    if (secureBrokerClient(mosq, where.caFile, who, &why)) {
        mosquitto_connect_callback_set(mosq, [](mosquitto*, void* obj, int rc) {
            auto* a = static_cast<Answer*>(obj);
            a->done = true;
            a->rc = rc;
        });
        if (mosquitto_connect(mosq, where.host.c_str(), where.port, 10) == MOSQ_ERR_SUCCESS) {
            // Connecting only starts the exchange; the broker's answer is read by the loop calls
            // on this thread. Slices of 50 ms let the deadline be checked in between.
            while (!answer.done && std::chrono::steady_clock::now() < deadline) {
                if (mosquitto_loop(mosq, 50, 1) != MOSQ_ERR_SUCCESS) break;
            }
            if (answer.done && answer.rc == 0) mosquitto_disconnect(mosq);
        }
    }
    mosquitto_destroy(mosq);
    return answer.done ? answer.rc : -1;
}

}  // namespace

bool secureBrokerClient(mosquitto* mosq, const std::string& caFile, const BrokerCredentials& who,
                        std::string* error) {
    // Each step runs only if the one before succeeded, so rc keeps the first error for the
    // message.
    int rc = mosquitto_tls_set(mosq, caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(mosq, 1, nullptr, nullptr);  // verify the peer
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq, false);         // and its host name
    if (rc == MOSQ_ERR_SUCCESS) {
        const QByteArray user = who.username.toUtf8(), pass = who.password.toUtf8();
        rc = mosquitto_username_pw_set(mosq, user.constData(), pass.constData());
    }
    if (rc != MOSQ_ERR_SUCCESS) *error = std::string("broker client: ") + mosquitto_strerror(rc);
    return rc == MOSQ_ERR_SUCCESS;
}

BrokerAccess::BrokerAccess(BrokerEndpoint endpoint, QString passwordFile, QString aclFile, pid_t brokerPid)
    : m_endpoint(std::move(endpoint)),
      m_passwordFile(std::move(passwordFile)),
      m_aclFile(std::move(aclFile)),
      m_brokerPid(brokerPid) {}

// Builds a line as name:$7$101$salt$hash with salt and hash in Base64: 12 salt bytes become 16
// characters, 64 hash bytes become 88. A fresh salt makes the line differ even for the same
// password.
QString BrokerAccess::passwordLine(const BrokerCredentials& who) {
    const QByteArray salt = randomBytes(kSaltBytes);
    const QByteArray pass = who.password.toUtf8();
    unsigned char hash[kHashBytes];
    PKCS5_PBKDF2_HMAC(pass.constData(), pass.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                      salt.size(), kIterations, EVP_sha512(), kHashBytes, hash);
    return QStringLiteral("%1:$7$%2$%3$%4")
        .arg(who.username)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), kHashBytes).toBase64()));
}

bool BrokerAccess::start(std::string* error) {
    mosquitto_lib_init();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_publisher = {"cloudsim-" + randomHex(4), randomHex(16)};
    // A new start drops the earlier sessions. The publisher then goes in first with an empty uid;
    // the trimming in grant() relies on the position, writeLocked() on the empty uid.
    m_grants.clear();
    m_grants.push_back({QString(), m_publisher.username, passwordLine(m_publisher)});
    return writeLocked(error) && reloadLocked(m_publisher, error);
}

BrokerCredentials BrokerAccess::publisher() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_publisher;
}

std::optional<BrokerCredentials> BrokerAccess::grant(const QString& uid) {
    // The uid goes into the access list and a topic: nothing but plain name characters.
    static const QRegularExpression plain("^[A-Za-z0-9_.-]{1,64}$");
    if (!plain.match(uid).hasMatch()) return std::nullopt;
    const BrokerCredentials who{"s-" + randomHex(8), randomHex(16)};
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_grants.empty()) return std::nullopt;  // not started
    // New entries go to the end, so erasing index 1 removes the oldest session and leaves the
    // publisher at index 0. With 1001 entries present, the next grant makes 1002 and one session
    // goes.
    m_grants.push_back({uid, who.username, passwordLine(who)});
    while (m_grants.size() > kMaxGrants + 1) m_grants.erase(m_grants.begin() + 1);
    std::string why;
    if (!writeLocked(&why) || !reloadLocked(who, &why)) {
        fprintf(stderr, "cloudsim: broker access for %s: %s\n", qPrintable(uid), why.c_str());
        return std::nullopt;
    }
    return who;
}

// The caller holds m_mutex. The empty uid marks the publisher, which gets the write rule; a
// session of uid u1 gets "topic read kvs/u1/#".
bool BrokerAccess::writeLocked(std::string* error) {
    QByteArray passwords, acl;
    for (const Grant& g : m_grants) {
        passwords += g.line.toUtf8() + '\n';
        acl += "user " + g.username.toUtf8() + '\n';
        acl += g.uid.isEmpty() ? QByteArray("topic write kvs/#\n\n")
                               : "topic read kvs/" + g.uid.toUtf8() + "/#\n\n";
    }
    return writePrivate(m_passwordFile, passwords, error) && writePrivate(m_aclFile, acl, error);
}

bool BrokerAccess::reloadLocked(const BrokerCredentials& newUser, std::string* error) {
    // The pid is checked first because kill() with 0 or a negative number addresses a group of
    // processes.
    if (m_brokerPid <= 0 || kill(m_brokerPid, SIGHUP) != 0) {
        *error = "cannot signal the broker (pid " + std::to_string(m_brokerPid) + ")";
        return false;
    }
    // The signal brings no reply, so a successful sign-in as the new user is the proof that the
    // files were read again.
    if (!accepts(newUser, kReloadTimeoutMs)) {
        *error = "the broker did not take the new user";
        return false;
    }
    return true;
}

bool BrokerAccess::accepts(const BrokerCredentials& who, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // A refusal and a missing answer are treated alike: the broker may not have reloaded yet,
        // so another attempt follows after 20 ms. The attempts share one deadline.
        if (tryConnect(m_endpoint, who, deadline) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace cloudsim
