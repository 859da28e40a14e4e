#include "UI/MainWindow/PersonalCenter/CloudLogout.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include "Common/RequestManage.h"

void RunCloudLogout(QObject* owner, std::function<void()> done) {
    auto* watcher = new QFutureWatcher<int>(owner);
    QObject::connect(watcher, &QFutureWatcher<int>::finished, owner, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    // The result does not matter: the terminal signs out locally in any case.
    watcher->setFuture(QtConcurrent::run([] { return RequestManage::instance().Logout(); }));
}
