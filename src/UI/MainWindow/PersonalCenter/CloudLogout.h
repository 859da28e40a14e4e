#pragma once

#include <QObject>
#include <functional>

// Tells the cloud that this terminal signs out, on the global thread pool, and calls done on the
// owner's thread once the call has returned, whatever its result. Nothing is called when the owner is
// gone by then.
void RunCloudLogout(QObject* owner, std::function<void()> done);
