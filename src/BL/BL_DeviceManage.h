#pragma once

#include <QObject>
#include <QString>

// Sends device commands of the device-management page. A reboot is one call of the device's "Reboot"
// service; its outcome is logged and reported by sig_RebootResult on this object's thread.
class BL_DeviceManage : public QObject {
    Q_OBJECT

public:
    explicit BL_DeviceManage(QObject* parent = nullptr);
    ~BL_DeviceManage() override;

signals:
    // bSuccess: the device cloud accepted the reboot command (reply code 200).
    void sig_RebootResult(QString sIotId, bool bSuccess);

public slots:
    void slot_RebootDevice(QString sIotId);
};
