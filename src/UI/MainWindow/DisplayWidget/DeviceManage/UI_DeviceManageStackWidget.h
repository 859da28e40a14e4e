#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"

// The device-management page of the main window (page 3). For now an empty page that keeps the device
// list the cards will show: only the account's own top-level devices whose channels are all its own.
// The cards, pager and reboot come later. Every operation the main window calls is recorded in calls().
class UI_DeviceManageStackWidget : public QWidget {
    Q_OBJECT
public:
    explicit UI_DeviceManageStackWidget(QWidget* parent = nullptr);
    ~UI_DeviceManageStackWidget() override;

    // Replaces the list by that single device and shows its card.
    void ShowDevInfoCard(QString sIotId);
    // Keeps the owned top-level devices whose channels are all owned; shared devices never appear.
    void SetDeviceList(QVector<DeviceTree_t> list);
    // Lays out the current page of cards.
    void ShowCurPage();
    // Empties the list and hides the cards.
    void ClearDevices();

    const QVector<DeviceTree_t>& Devices() const { return m_devices; }

    // The operations called so far, as "Name" or "Name(arg,...)".
    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

signals:
    void sig_RebootDevice(QString sIotId);
    void sig_ReqIotPro(QString sIotId);

private:
    void Note(const QString& call) { m_calls << call; }

    QVector<DeviceTree_t> m_devices;
    QStringList m_calls;
};
