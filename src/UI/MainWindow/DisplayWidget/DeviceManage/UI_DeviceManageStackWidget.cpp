/*
 * Shows devices as pages of information cards in three columns, with a pager below and a dialog
 * for reboot progress. SetDeviceList only filters and stores; ShowCurPage or ChangePage then puts
 * a slice of the list on the cards, so the list must be set first. The cards are created once and
 * refilled for each page. A card's reboot request goes to the progress dialog and on as this
 * widget's own signal, and the outcome comes back through RebootResult.
 */
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DeviceManageStackWidget.h"

#include <QGridLayout>

#include <algorithm>

#include "Common/Log.h"
#include "UI/Common/UI_PageWidget.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DevInfoCard.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootProgressWidget.h"
#include "Common/Translate.h"

namespace {

// One channel with owned other than 1 drops the whole device. A device without children passes on
// its own flag, because all_of is true for an empty range.
bool OwnedWithAllChannels(const DeviceTree_t& device) {
    if (device.owned != 1) return false;
    return std::all_of(device.children.cbegin(), device.children.cend(),
                       [](const DeviceTree_t& channel) { return channel.owned == 1; });
}

}  // namespace

UI_DeviceManageStackWidget::UI_DeviceManageStackWidget(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    resize(696, 588);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(18);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setRowStretch(0, 1);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("widget"));
    auto* grid = new QGridLayout(container);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(14);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int k = 1; k <= kCardsPerPage; ++k) {
        auto* card = new UI_DevInfoCard(container);
        card->setObjectName(QStringLiteral("WidgetDevice%1").arg(k));
        card->setMaximumSize(600, 400);
        card->setStyleSheet(k == 1 || k == kCardsPerPage ? QString() : QStringLiteral("border:1px solid;"));
        grid->addWidget(card, (k - 1) / 3, (k - 1) % 3);
        m_cards.append(card);
    }
    outer->addWidget(container, 0, 0);
    widget_Page = new UI_PageWidget(this);
    widget_Page->setObjectName(QStringLiteral("widget_Page"));
    widget_Page->setMinimumHeight(32);
    outer->addWidget(widget_Page, 1, 0);

    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: #000000;border:0px solid #2D2D2E;border-radius:0px;"));
    for (UI_DevInfoCard* card : m_cards) card->hide();
    m_pRebootProgress = new UI_RebootProgressWidget();

    connect(widget_Page, &UI_PageWidget::sig_ChangePage, this, &UI_DeviceManageStackWidget::ChangePage);
    connect(widget_Page, &UI_PageWidget::sig_LineChangePage, this, [this](int page) {
        ChangePage(page);
        widget_Page->GiveUpFocusTo(this);
    });
    for (UI_DevInfoCard* card : m_cards) {
        connect(card, &UI_DevInfoCard::sig_RebootDevice, this, [this](QString sIotId) {
            // Started before the signal goes out, so a handler that answers at once through
            // RebootResult finds the reboot already begun.
            m_pRebootProgress->StartReboot(sIotId);
            emit sig_RebootDevice(sIotId);
        });
    }
    connect(m_pRebootProgress, &UI_RebootProgressWidget::sig_ReqIotPro, this,
            &UI_DeviceManageStackWidget::sig_ReqIotPro);
}

// The progress dialog has no parent; it goes with the page.
UI_DeviceManageStackWidget::~UI_DeviceManageStackWidget() { delete m_pRebootProgress; }

int UI_DeviceManageStackWidget::CountPages() const {
    const int count = m_devices.size();
    // Rounds up, so a part-filled last page counts: at 6 cards a page, 13 devices would make 2 + 1
    // = 3 pages. An empty list makes 0.
    return count / kCardsPerPage + (count % kCardsPerPage ? 1 : 0);
}

void UI_DeviceManageStackWidget::FillCards(int first) {
    for (int i = 0; i < kCardsPerPage; ++i) {
        UI_DevInfoCard* card = m_cards[i];
        // Must come before SetIot, which hides the card again for an empty id; the other order
        // would undo that. It also brings back cards hidden by ClearDevices.
        card->show();
        const int index = first + i;
        if (index >= 0 && index < m_devices.size()) {
            card->SetIot(m_devices[index].iotId);
        } else {
            card->SetEmpty();
        }
    }
}

void UI_DeviceManageStackWidget::SetPagerNumber(int page) { widget_Page->SetPage(page); }

int UI_DeviceManageStackWidget::ShownPage() const { return widget_Page->GetPage(); }

void UI_DeviceManageStackWidget::ShowDevInfoCard(QString sIotId) {
    DeviceTree_t single;
    single.iotId = sIotId;
    // Replaces the stored list without the ownership filter; paging over the full list again needs
    // a new SetDeviceList.
    m_devices = {single};
    m_nCurPage = 1;
    m_nPageCount = 1;
    FillCards(0);
}

void UI_DeviceManageStackWidget::SetDeviceList(QVector<DeviceTree_t> list) {
    LOG(INFO) << "list size:" << list.size();
    m_devices.clear();
    for (const DeviceTree_t& device : list) {
        if (OwnedWithAllChannels(device)) m_devices.append(device);
    }
}

void UI_DeviceManageStackWidget::ShowCurPage() {
    LOG(INFO) << "devnum:" << m_devices.size() << " curPage:" << m_nCurPage;
    m_nPageCount = CountPages();
    // Also keeps std::clamp from getting an upper bound of 0 below its lower bound of 1, which is
    // undefined. The cards stay as they were.
    if (m_devices.isEmpty()) return;
    // The current page may lie past the end of a list that has shrunk.
    m_nCurPage = std::clamp(m_nCurPage, 1, m_nPageCount);
    FillCards((m_nCurPage - 1) * kCardsPerPage);
}

void UI_DeviceManageStackWidget::ClearDevices() {
    m_devices.clear();
    m_nPageCount = 0;
    m_nCurPage = 1;
    for (UI_DevInfoCard* card : m_cards) card->hide();
}

void UI_DeviceManageStackWidget::ChangePage(int page) {
    m_nPageCount = CountPages();
    // An empty list makes the count 0, so min yields page 0 and a negative first index, which
    // FillCards turns into empty cards. Otherwise the page is held in range and the pager gets the
    // corrected number: 9 of 3 pages becomes 3.
    page = std::min(std::max(page, 1), m_nPageCount);
    FillCards((page - 1) * kCardsPerPage);
    SetPagerNumber(page);
}

void UI_DeviceManageStackWidget::RebootResult(QString sIotId, bool bSuccess) {
    m_pRebootProgress->RebootResult(sIotId, bSuccess);
}
