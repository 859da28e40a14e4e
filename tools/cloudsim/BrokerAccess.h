#pragma once

#include <sys/types.h>

#include <QString>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

struct mosquitto;

namespace cloudsim {

struct BrokerCredentials {
    QString username;
    QString password;
};

// Where the event broker listens and how it is reached: TLS under caFile, with credentials.
struct BrokerEndpoint {
    std::string host;
    int port = 0;
    std::string caFile;
};

// TLS with peer and host-name verification under caFile, and the credentials, on a new client.
bool secureBrokerClient(mosquitto* mosq, const std::string& caFile, const BrokerCredentials& who,
                        std::string* error);

// The broker's access: its password file (mosquitto's PBKDF2-SHA512 form) and access list, both owned
// by this process. The local cloud may publish under "kvs/"; each session's user may read only
// "kvs/<uid>/#". After a change the broker is told to reload (SIGHUP) and the new user's sign-in is
// tried until the broker takes it, so that a client handed the credentials can connect at once.
// Safe from any thread.
class BrokerAccess {
public:
    BrokerAccess(BrokerEndpoint endpoint, QString passwordFile, QString aclFile, pid_t brokerPid);

    // The local cloud's own user; writes both files and reloads the broker.
    bool start(std::string* error);
    BrokerCredentials publisher() const;
    const BrokerEndpoint& endpoint() const { return m_endpoint; }

    // New credentials for one device-cloud session of the account; none for an unusable uid or when the
    // files cannot be written.
    std::optional<BrokerCredentials> grant(const QString& uid);

    // One sign-in with these credentials; true when the broker accepted it within timeoutMs.
    bool accepts(const BrokerCredentials& who, int timeoutMs) const;

    // mosquitto's password-file line for the credentials, with a fresh salt.
    static QString passwordLine(const BrokerCredentials& who);

private:
    struct Grant {
        QString uid;  // empty: the local cloud
        QString username;
        QString line;
    };
    bool writeLocked(std::string* error);
    bool reloadLocked(const BrokerCredentials& newUser, std::string* error);

    const BrokerEndpoint m_endpoint;
    const QString m_passwordFile;
    const QString m_aclFile;
    const pid_t m_brokerPid;

    mutable std::mutex m_mutex;
    BrokerCredentials m_publisher;
    std::deque<Grant> m_grants;  // sessions, oldest first
};

}  // namespace cloudsim
