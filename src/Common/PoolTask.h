#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>
#include <type_traits>
#include <utility>

// Runs work on the global thread pool and hands its result to done on context's thread, only while
// context lives: the watcher is a child of context, so a context deleted first never hears of the result,
// and nobody waits for the work. work must not touch context; it returns a value (or nothing, and done
// then takes no argument).
template <typename Work, typename Done>
void RunPoolTask(QObject* context, Work work, Done done) {
    using Result = decltype(work());
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             done();
                         } else {
                             done(watcher->result());
                         }
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}
