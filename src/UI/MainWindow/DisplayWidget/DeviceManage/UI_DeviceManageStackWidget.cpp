#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"

#include <algorithm>

namespace {

bool OwnedWithAllChannels(const DeviceTree_t& device) {
    if (device.owned != 1) return false;
    return std::all_of(device.children.cbegin(), device.children.cend(),
                       [](const DeviceTree_t& channel) { return channel.owned == 1; });
}

}  // namespace

UI_DeviceManageStackWidget::UI_DeviceManageStackWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#1C1C1E;border:1px solid #2D2D2E;border-radius:4px;"));
}

UI_DeviceManageStackWidget::~UI_DeviceManageStackWidget() = default;

void UI_DeviceManageStackWidget::ShowDevInfoCard(QString sIotId) {
    DeviceTree_t single;
    single.iotId = sIotId;
    m_devices = {single};
    m_calls << QStringLiteral("ShowDevInfoCard(%1)").arg(sIotId);
}

void UI_DeviceManageStackWidget::SetDeviceList(QVector<DeviceTree_t> list) {
    m_devices.clear();
    for (const DeviceTree_t& device : list) {
        if (OwnedWithAllChannels(device)) m_devices.append(device);
    }
    m_calls << QStringLiteral("SetDeviceList(%1)").arg(list.size());
}

void UI_DeviceManageStackWidget::ShowCurPage() { Note(QStringLiteral("ShowCurPage")); }

void UI_DeviceManageStackWidget::ClearDevices() {
    m_devices.clear();
    Note(QStringLiteral("ClearDevices"));
}
