#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"

class UI_DevInfoCard;
class UI_PageWidget;
class UI_RebootProgressWidget;

// The device-management page of the main window (page 3): the account's own devices as information
// cards, nine to a page, and the reboot progress of a device rebooted from its card.
class UI_DeviceManageStackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardsPerPage = 9;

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
    // The device layer's answer to a reboot command.
    void RebootResult(QString sIotId, bool bSuccess);

    const QVector<DeviceTree_t>& Devices() const { return m_devices; }
    int PageCount() const { return m_nPageCount; }
    // The page number shown by the pager.
    int ShownPage() const;
    UI_PageWidget* pager() const { return widget_Page; }
    UI_DevInfoCard* card(int index) const { return m_cards.value(index); }
    UI_RebootProgressWidget* rebootProgress() const { return m_pRebootProgress; }

signals:
    void sig_RebootDevice(QString sIotId);
    void sig_ReqIotPro(QString sIotId);

public slots:
    // Shows the requested page, clamped to 1..page count, and writes its number into the pager.
    void ChangePage(int page);

private:
    int CountPages() const;
    // Shows the nine cards for the devices from index first on.
    void FillCards(int first);
    void SetPagerNumber(int page);

    QVector<DeviceTree_t> m_devices;
    int m_nCurPage = 1;
    int m_nPageCount = 0;
    QVector<UI_DevInfoCard*> m_cards;
    UI_PageWidget* widget_Page = nullptr;
    UI_RebootProgressWidget* m_pRebootProgress = nullptr;
};
