// cloudsim: the local cloud that the client's tests and demo run against. HTTPS on 127.0.0.1 only.
//
//   cloudsim --world <file.json> --port <n> --cert <server.pem> --key <server.key>
//            (--app-key <uuid> | --app-key-file <path>) [--port-file <path>]
//            [--mqtt-host <host> --mqtt-port <n> --mqtt-ca <ca.pem> --mqtt-password-file <path>
//             --mqtt-acl-file <path> --mqtt-broker-pid <pid>] [--state-dir <folder> [--fresh]]
//   cloudsim --generate-world <devices> --out <file.json>

#include <signal.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "BrokerAccess.h"
#include "CloudApi.h"
#include "DeviceCloud.h"
#include "ObjectStore.h"
#include "Publisher.h"
#include "RequestLog.h"
#include "Router.h"
#include "SavedState.h"
#include "Scripts.h"
#include "Signature.h"
#include "Timers.h"
#include "TlsServer.h"
#include "World.h"
#include "WorldGenerator.h"

namespace {

// Returns 2 so that callers can write return usage(...); main keeps 1 for failures with valid
// arguments, such as a world that does not load.
int usage(const char* why) {
    std::cerr << "cloudsim: " << why << "\n"
              << "usage: cloudsim --world <file.json> --port <n> --cert <server.pem> --key <server.key>\n"
              << "                (--app-key <uuid> | --app-key-file <path>) [--port-file <path>]\n"
              << "                [--mqtt-host <host> --mqtt-port <n> --mqtt-ca <ca.pem>\n"
              << "                 --mqtt-password-file <path> --mqtt-acl-file <path> --mqtt-broker-pid <pid>]\n"
              << "                [--state-dir <folder> [--fresh]]\n"
              << "       cloudsim --generate-world <devices> --out <file.json>\n";
    return 2;
}

// Writes a temporary file beside the target and renames it, so a process that polls for path does
// not read a half-written number. The old file is removed first because QFile::rename does not
// overwrite; for a moment there is no file at all.
bool writePortFile(const QString& path, int port) {
    const QString tmp = path + ".tmp";
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(QByteArray::number(port) + "\n");
    f.close();
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
    // Option names without their dashes. A repeated option overwrites the earlier one.
    std::map<std::string, std::string> opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fresh") {  // the one option without a value
            opt["fresh"] = "1";
            continue;
        }
        // rfind with position 0 tests only the start of the argument. The next argument is taken
        // as the value whatever it looks like, so "--world --port" makes "--port" the world's
        // path.
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) return usage(("bad argument " + a).c_str());
        opt[a.substr(2)] = argv[++i];
    }
    // Handled before the checks for server options, so generating a world needs no certificate,
    // key or port.
    if (opt.count("generate-world")) {
        bool countOk = false;
        const int count = QString::fromStdString(opt["generate-world"]).toInt(&countOk);
        // toInt refuses trailing text such as "12x" through countOk. 0 is a valid count. At the
        // upper limit the file holds 20000 recorders with 80000 channels besides the cameras.
        if (!countOk || count < 0 || count > 100000) return usage("--generate-world needs a device count");
        if (!opt.count("out")) return usage("--out missing");
        QString error;
        if (!cloudsim::writeGeneratedWorld(count, QString::fromStdString(opt["out"]), &error)) {
            std::cerr << "cloudsim: " << error.toStdString() << std::endl;
            return 1;
        }
        return 0;
    }
    for (const char* k : {"world", "port", "cert", "key"})
        if (!opt.count(k)) return usage((std::string("--") + k + " missing").c_str());

    // operator[] inserts an empty entry when the option is absent, so count("app-key") no longer
    // tells whether it was given. The file wins over the option when both are there; with neither,
    // the key stays empty and fails the pattern below.
    QString appKey = QString::fromStdString(opt["app-key"]);
    if (opt.count("app-key-file")) {
        QFile f(QString::fromStdString(opt["app-key-file"]));
        if (!f.open(QIODevice::ReadOnly)) return usage("cannot read the app key file");
        // Trimmed because a key file usually ends with a newline, which is not part of the key.
        appKey = QString::fromUtf8(f.readAll()).trimmed();
    }
    static const QRegularExpression uuidForm(
        "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    if (!uuidForm.match(appKey).hasMatch())
        return usage("the app key must be 36 characters 8-4-4-4-12 lower-case hex");

    bool portOk = false;
    const int port = QString::fromStdString(opt["port"]).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) return usage("bad --port");
    // With port 0 the system picks the port, and the caller needs the file to learn which one.
    if (port == 0 && !opt.count("port-file")) return usage("--port 0 needs --port-file");
    // count() of a map is 0 or 1, so unequal means exactly one of the two was given.
    if (opt.count("mqtt-host") != opt.count("mqtt-port"))
        return usage("--mqtt-host and --mqtt-port go together");
    // Stays 0 when no broker is used; the later steps test this value and not the options.
    int mqttPort = 0;
    if (opt.count("mqtt-port")) {
        bool ok = false;
        mqttPort = QString::fromStdString(opt["mqtt-port"]).toInt(&ok);
        if (!ok || mqttPort <= 0 || mqttPort > 65535) return usage("bad --mqtt-port");
        for (const char* k : {"mqtt-ca", "mqtt-password-file", "mqtt-acl-file", "mqtt-broker-pid"})
            if (!opt.count(k)) return usage((std::string("--mqtt-port needs --") + k).c_str());
    }
    pid_t brokerPid = 0;
    if (mqttPort > 0) {
        bool ok = false;
        brokerPid = static_cast<pid_t>(QString::fromStdString(opt["mqtt-broker-pid"]).toLongLong(&ok));
        // To kill(), 0 and negative numbers mean process groups, and 1 is the init process, so
        // none of them can name the broker.
        if (!ok || brokerPid <= 1) return usage("bad --mqtt-broker-pid");
    }

    if (opt.count("fresh") && !opt.count("state-dir")) return usage("--fresh needs --state-dir");
    cloudsim::World world;
    QString error;
    if (!world.loadFile(QString::fromStdString(opt["world"]), &error)) {
        std::cerr << "cloudsim: " << error.toStdString() << std::endl;
        return 1;
    }
    // What users changed is kept in the state folder and found there again after a restart.
    cloudsim::SavedState saved;
    if (opt.count("state-dir")) {
        if (!saved.open(QString::fromStdString(opt["state-dir"]), opt.count("fresh") > 0, &error)) {
            std::cerr << "cloudsim: " << error.toStdString() << std::endl;
            return 1;
        }
        // After loadFile, because the kept edits are applied to accounts that exist. The world
        // holds only the pointer, so saved must outlive the last request that can change a
        // profile.
        world.keepEditsIn(&saved);
    }

    // Signals go to one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    // Must run before the first thread is created, since threads inherit the mask of their
    // creator. A thread started earlier could still take SIGTERM and end the process at once. A
    // signal that comes before the stopper exists stays pending until sigwait fetches it.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection that the peer has closed then fails with an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);

    cloudsim::TlsServer server(opt["cert"], opt["key"]);
    if (!server.is_valid()) {
        std::cerr << "cloudsim: " << server.error() << std::endl;
        return 1;
    }
    // httplib owns and deletes the queue. A kept-alive connection occupies its worker thread, so
    // up to 64 connections are served at once and further ones wait.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };

    cloudsim::RequestLog log;
    cloudsim::Scripts scripts;
    // The signature window is read once here, from a copy of the settings; a later reload of the
    // world does not pass through this line again.
    const cloudsim::SignatureCheck signature(appKey.toStdString(), world.settings().signatureWindow);
    cloudsim::Publisher publisher;
    // Stays null without a broker, and the device cloud below is then given a null pointer.
    std::unique_ptr<cloudsim::BrokerAccess> brokerAccess;
    if (mqttPort > 0) {
        const cloudsim::BrokerEndpoint broker{opt["mqtt-host"], mqttPort, opt["mqtt-ca"]};
        brokerAccess = std::make_unique<cloudsim::BrokerAccess>(
            broker, QString::fromStdString(opt["mqtt-password-file"]),
            QString::fromStdString(opt["mqtt-acl-file"]), brokerPid);
        std::string why;
        // The access lists first: without them the broker refuses every client, this one included.
        if (!brokerAccess->start(&why)) std::cerr << "cloudsim: broker access: " << why << std::endl;
        // Takes its access from brokerAccess, which must therefore exist first. Failing to start
        // ends the program, while failed access lists or a slow connection only print a message.
        if (!publisher.start(broker, brokerAccess->publisher(), &why)) {
            std::cerr << "cloudsim: " << why << std::endl;
            return 1;
        }
        // Pushes before the first connection would be lost; the broker normally answers at once.
        if (!publisher.waitConnected(5000))
            std::cerr << "cloudsim: no broker on " << opt["mqtt-host"] << ":" << mqttPort << " yet"
                      << std::endl;
    }
    cloudsim::Timers timers;
    // Gets the world, publisher and timers by reference and brokerAccess as a plain pointer. All
    // are declared earlier and so are destroyed later; keep that order.
    cloudsim::DeviceCloud deviceCloud(world, publisher, timers, brokerAccess.get());
    cloudsim::Router router(world, log, scripts, signature);
    cloudsim::addCloudApi(router);
    cloudsim::addDeviceQueries(router);
    cloudsim::addAdminApi(router);
    cloudsim::addIotApi(router, deviceCloud);
    cloudsim::addDeviceAdmin(router, deviceCloud);
    cloudsim::addPictures(router);
    cloudsim::ObjectStore objectStore;
    cloudsim::addObjectStore(router, objectStore);
    if (saved.enabled()) objectStore.keepIn(&saved);
    // Comes after all the add calls, so that the server receives the complete router.
    router.install(server);

    // Binding is separate from serving, so the real port is known and can be written out before
    // the blocking call below. Both ways of failing end as a value of 0 or less.
    int bound = port;
    if (port == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        bound = -1;
    }
    if (bound <= 0) {
        std::cerr << "cloudsim: cannot listen on 127.0.0.1:" << port << std::endl;
        return 1;
    }
    // Written only once the port is bound, so a client that reads the new number does not find the
    // port still free.
    if (opt.count("port-file") && !writePortFile(QString::fromStdString(opt["port-file"]), bound)) {
        std::cerr << "cloudsim: cannot write the port file" << std::endl;
        return 1;
    }

    std::atomic<bool> finished{false};
    // The thread uses main's locals by reference, and destroying a std::thread that was not joined
    // calls std::terminate. So no return may be added between here and the join.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        router.stop();
        // Repeated, since a signal can come before the server has started listening.
        while (!finished) {
            server.shutdown();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    std::cout << "cloudsim listening on 127.0.0.1:" << bound << std::endl;
    // Blocks until the server is shut down. Setting finished afterwards is what ends the stopper's
    // loop; without it the join would wait forever.
    server.listen_after_bind();
    finished = true;

    // Wakes the stopper thread when the server ended without a signal; harmless otherwise.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    // Timers and publisher stop after the server, when no request handler is left to use them. The
    // timers go first, since the device cloud was given both.
    timers.stop();
    publisher.stop();
    std::cout << "cloudsim stopped" << std::endl;
    return 0;
}
