#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <string>

#include "iotconnectchannel.h"

// Listens on the device cloud's event channel and turns device pushes into signals. The library calls
// the listener operations on its own threads, so the signals are emitted there.
class IotConnectChannelMgr : public QObject,
                             public IChannelConnectListener,
                             public IMobileDownstreamListener {
    Q_OBJECT

public:
    IotConnectChannelMgr();
    ~IotConnectChannelMgr() override;

    // Registers both listeners with the channel; called after every successful device-cloud sign-in.
    void Register();

    // IChannelConnectListener
    void onConnectStateChange(int state) override;

    // IMobileDownstreamListener
    void onCommand(std::string topic, std::string payload) override;
    bool shouldHandle(std::string topic) override;

signals:
    void sig_AlertEvent(QString sIotId, qlonglong nTime, QString sEventName);
    void sig_UpdateDeviceState(QString sIotId, int nStatus, qlonglong nTime);
    void sig_BindNotify(QString sIotId, int owned, QString sOperation);
    void sig_PTZ_Status(QString sIotId, int ptzStatus, qlonglong nTime);
    void sig_PtzSpeed(QString sIotId, int ptzStatus, qlonglong nTime);
    void sig_OneClickMasking(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void sig_RemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void sig_StorageStatus(QString sIotId, int nStatus, qlonglong nTime);

private:
    std::atomic<int> m_connectState{1};
};
