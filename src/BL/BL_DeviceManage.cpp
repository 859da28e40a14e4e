/*
 * Sends a reboot command for one device through the shared IoT API client and turns whichever
 * outcome comes back into sig_RebootResult. The client's callbacks hold a guarded pointer and a
 * copy of the device id, so the object may be deleted while a call is pending. Their result is
 * posted through the application object, which brings it from the client's threads to the
 * application's thread before the signal is emitted.
 */
#include "BL/BL_DeviceManage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "BL/IotCalls.h"
#include "Common/IIotOaManage.h"
#include "Common/Log.h"

namespace {

// Reaches the object on its own thread, if it still exists; callers run on the client's threads.
void ReportReboot(const QPointer<BL_DeviceManage>& target, const QString& iotId, bool success) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Posted to the application, not to the target, because the target could be deleted on its own
    // thread while this one is still using it; the guard is tested when the lambda runs.
    QMetaObject::invokeMethod(
        app,
        [target, iotId, success]() {
            if (target) emit target->sig_RebootResult(iotId, success);
        },
        Qt::QueuedConnection);
}

}  // namespace

BL_DeviceManage::BL_DeviceManage(QObject* parent) : QObject(parent) {}

BL_DeviceManage::~BL_DeviceManage() = default;

void BL_DeviceManage::slot_RebootDevice(QString sIotId) {
    const QPointer<BL_DeviceManage> self(this);
    IIotApiClient* client = IotApiClientHolder::instance().Client;
    if (!client) {
        LOG(INFO) << QString::asprintf("Reboot failed, code=%d message=%s", -1, "no IoT API client");
        ReportReboot(self, sIotId, false);
        return;
    }

    const QJsonObject params{{"iotId", sIotId}, {"identifier", "Reboot"}, {"args", QJsonObject()}};
    client->send(
        IotApiClientHolder::MakeRequest(client, IOT_SERVICE_INVOKE, params),
        [self, sIotId](const IotRequest*, const IotException* exception) {
            const int code = exception ? exception->code : -1;
            const std::string message = exception ? exception->message : std::string();
            LOG(INFO) << QString::asprintf("Reboot failed, code=%d message=%s", code, message.c_str());
            ReportReboot(self, sIotId, false);
        },
        [self, sIotId](const IotRequest*, const IotResponse* response) {
            if (!response || response->code != 200) {
                const int code = response ? response->code : -1;
                const std::string message = response ? response->message : std::string();
                LOG(INFO) << QString::asprintf("Reboot failed, code=%d message=%s", code, message.c_str());
                ReportReboot(self, sIotId, false);
                return;
            }
            // The body is parsed for the log alone: with code 200 an unreadable body still counts
            // as success.
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(response->data));
            LOG(INFO) << "Reboot resp: " << doc.toJson(QJsonDocument::Compact);
            ReportReboot(self, sIotId, true);
        });
}
