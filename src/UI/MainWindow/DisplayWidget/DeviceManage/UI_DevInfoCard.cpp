/*
 * Lays out a device card as a two-page stack, details on page 0 and a blank page on 1, and fills
 * the details from the device model. SetIot is the way in: it stores the id, reads the device and
 * its properties, writes the labels and hands SetDevState a number for icon and badge. Nothing
 * here follows later changes in the model, so new values appear only when SetIot is called again.
 * A confirmed reboot leaves as sig_RebootDevice with the stored id; the card itself reboots
 * nothing.
 */
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_DevInfoCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Common/IconPaths.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootPopupWindow.h"

namespace {

constexpr int kRebootIconState = 72;

const char* const kOnlineStyle =
    "background: rgba(12,209,102,0.1);border: 0.5px solid rgba(12,209,102,0.5);border-radius: 1px;"
    "font-weight: 400;font-size: 12px; color: #0CD166;";
const char* const kOfflineStyle =
    "background: rgba(171,171,171,0.1);border: 0.5px solid rgba(171,171,171,0.5);border-radius: 1px;"
    "font-weight: 400; font-size: 12px; color: #ABABAB;";

QLabel* MakeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

const char* const kRowLabel =
    "<font style = 'font-weight: 400;font-size: 14px;color: rgba(255,255,255,0.65)'>%1: </font>";
const char* const kRowValue = "<font style = 'font-weight: 400;font-size: 14px;color: #FFFFFF;'>%1</font>";

// One information row: the label and the value, the value escaped for the rich text.
QString InfoRow(const QString& label, const QString& value) {
    // Each template gets its own arg call before the two are joined, so a "%1" inside a value
    // stays as text and is not taken for a placeholder.
    return QObject::tr(kRowLabel).arg(label.toHtmlEscaped()) + QObject::tr(kRowValue).arg(value.toHtmlEscaped());
}

}  // namespace

UI_DevInfoCard::UI_DevInfoCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_DevInfoCard"));
    resize(380, 227);
    setMaximumSize(380, 227);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumWidth(380);
    outer->addWidget(stackedWidget, 0, 0);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    auto* grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(17, 17, 17, 27);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 6);

    auto* left = new QVBoxLayout();
    left->setObjectName(QStringLiteral("verticalLayout"));
    left->setSpacing(8);
    left->setContentsMargins(0, 15, 0, 0);
    DevStateIconLabel = MakeLabel(page, QStringLiteral("DevStateIconLabel"));
    DevStateIconLabel->setMinimumSize(60, 60);
    DevNameLabel = MakeLabel(page, QStringLiteral("DevNameLabel"));
    DevTypeLabel = MakeLabel(page, QStringLiteral("DevTypeLabel"));
    // Names come from the device and the cloud: never read as markup.
    DevNameLabel->setTextFormat(Qt::PlainText);
    DevTypeLabel->setTextFormat(Qt::PlainText);
    DevStateLabel = MakeLabel(page, QStringLiteral("DevStateLabel"));
    DevStateLabel->setMinimumSize(46, 18);
    for (QLabel* label : {DevStateIconLabel, DevNameLabel, DevTypeLabel, DevStateLabel})
        label->setAlignment(Qt::AlignCenter);
    left->addWidget(DevStateIconLabel);
    left->addWidget(DevNameLabel);
    left->addWidget(DevTypeLabel);
    auto* badgeRow = new QHBoxLayout();
    badgeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    badgeRow->setSpacing(0);
    badgeRow->setContentsMargins(0, 0, 0, 22);
    badgeRow->addStretch();
    badgeRow->addWidget(DevStateLabel);
    badgeRow->addStretch();
    left->addLayout(badgeRow);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout();
    right->setObjectName(QStringLiteral("verticalLayout_right"));
    right->setSpacing(10);
    right->setContentsMargins(0, 15, 0, 0);
    UuidLabel = MakeLabel(page, QStringLiteral("UuidLabel"));
    IpaddrLabel = MakeLabel(page, QStringLiteral("IpaddrLabel"));
    MacLabel = MakeLabel(page, QStringLiteral("MacLabel"));
    RunningTimeLabel = MakeLabel(page, QStringLiteral("RunningTimeLabel"));
    for (QLabel* label : {UuidLabel, IpaddrLabel, MacLabel, RunningTimeLabel}) {
        label->setTextFormat(Qt::RichText);
        right->addWidget(label);
    }
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setContentsMargins(0, 7, 0, 7);
    RebootButton = new UI_PushButton(page);
    RebootButton->setObjectName(QStringLiteral("RebootButton"));
    RebootButton->setFixedSize(32, 32);
    RebootButton->setIconSize(QSize(32, 32));
    auto* spacer = MakeLabel(page, QStringLiteral("label"));
    spacer->setMinimumSize(32, 32);
    buttonRow->addWidget(RebootButton);
    buttonRow->addWidget(spacer);
    buttonRow->addStretch();
    right->addLayout(buttonRow);
    grid->addLayout(right, 0, 1);
    stackedWidget->addWidget(page);

    auto* space = new QWidget();
    space->setObjectName(QStringLiteral("page_Space"));
    // Second page added, hence index 1, the one SetEmpty selects. Adding a page before it would
    // shift the hard-coded indexes.
    stackedWidget->addWidget(space);

    m_pRebootPopup = new UI_RebootPopupWindow();
    stackedWidget->setCurrentIndex(0);
    DevNameLabel->setStyleSheet(QStringLiteral("font-size: 14px;color: #FFFFFF;border:none"));
    DevTypeLabel->setStyleSheet(QStringLiteral("font-size: 12px;color: rgba(255,255,255,0.65);border:none"));
    DevStateLabel->setStyleSheet(
        QStringLiteral("background: #0CD1661A;border: 0.5px solid #0CD16680;border-radius: 1px;font-size: 12px; "
                       "color: #0CD166;"));
    page->setStyleSheet(QStringLiteral("background: #1C1C1E;border:none;"));
    space->setStyleSheet(QStringLiteral("background: #000000;border:none"));
    setStyleSheet(QStringLiteral("background: #1C1C1E;border:none solid #2D2D2E;border-radius: 2px;"));
    RebootButton->SetState(kRebootIconState);
    setAttribute(Qt::WA_StyledBackground);

    connect(RebootButton, &QPushButton::clicked, this, &UI_DevInfoCard::slot_ShowRebootPopupWindows);
    connect(m_pRebootPopup, &UI_RebootPopupWindow::sig_ClickButton, this,
            &UI_DevInfoCard::slot_HandlePupupWindowButtonEvent);
}

// The popup has no parent; it goes with its card.
UI_DevInfoCard::~UI_DevInfoCard() { delete m_pRebootPopup; }

// Takes seconds and drops what is left below a minute: 93784 gives 1 day with 7384 left, then 2
// hours with 184 left, then 3 minutes, and the last 4 seconds are lost. Zero gives 0 for all three
// units.
QString UI_DevInfoCard::UptimeText(qint64 runTime) {
    const qint64 days = runTime / 86400;
    const qint64 hours = (runTime % 86400) / 3600;
    const qint64 minutes = (runTime % 86400 % 3600) / 60;
    return QString::number(days) + QObject::tr("Day") + QString::number(hours) + QObject::tr("Hour") +
           QString::number(minutes) + QObject::tr("Minute");
}

// An empty id returns before anything is stored, so the previous id and labels remain behind the
// hidden card. A filled card is not shown from here: a caller that hid it must call show() itself,
// as FillCards does before SetIot.
void UI_DevInfoCard::SetIot(QString sIotId) {
    if (sIotId.isEmpty()) {
        hide();
        return;
    }
    stackedWidget->setCurrentIndex(0);
    // Compared before m_sIotId is overwritten. Filling the card again for the same device
    // therefore leaves a half-made click and an open confirmation alone.
    if (sIotId != m_sIotId) {
        // A click begun on the card, or its open confirmation, was for the device it showed until now.
        RebootButton->setDown(false);
        if (m_pRebootPopup->isVisible()) m_pRebootPopup->hide();
    }
    m_sIotId = sIotId;

    const IotModel& model = IotModel::instance();
    const Iot_DeviceInfo device = model.GetDeviceInfo(sIotId);
    QString name = device.nickName;
    // A device without a nickname is named from its model and the tail of its name: model "A1" and
    // tail "07" show as "A1-07".
    if (name.isEmpty()) name = device.modelName + QStringLiteral("-") + device.deviceNameTail;
    LOG(INFO) << "UI_DevInfoCard NickName:" << name;
    DevNameLabel->setText(name);

    const Iot_Properties properties = model.GetIotProperties(sIotId);
    DevTypeLabel->setText(properties.device_type);
    const bool nvrCategory = device.categoryKey == QLatin1String("NVR");
    IpaddrLabel->setText(InfoRow(QObject::tr("Ip Addr"), properties.ip_address));
    UuidLabel->setText(InfoRow(QObject::tr("Uuid"), nvrCategory ? device.deviceName : properties.device_uid));
    MacLabel->setText(InfoRow(QObject::tr("Mac Addr"), properties.mac_address));
    RunningTimeLabel->setText(InfoRow(QObject::tr("Run Time"), UptimeText(properties.RunTime)));

    const bool online = device.status == 1;
    // Two separate conditions: the reboot property decides whether the button is there at all, the
    // status whether it can be pressed. Any status other than 1 counts as offline.
    RebootButton->setVisible(properties.reboot != 0);
    RebootButton->setEnabled(online);

    // NVR devices that IsQX6 or IsMcs recognises get the camera icons, though their Uuid row still
    // follows the category. The sum is SetDevState's number: an offline recorder gives 2 + 1 = 3,
    // an online device of another kind 0 + 0 = 0.
    const bool recorder = nvrCategory && !model.IsQX6(sIotId) && !model.IsMcs(sIotId);
    SetDevState((recorder ? 2 : 0) + (online ? 0 : 1));
}

void UI_DevInfoCard::SetEmpty() { stackedWidget->setCurrentIndex(1); }

void UI_DevInfoCard::SetDevState(int state) {
    // The order must match the state numbers, since state is the index; even entries are the
    // online ones, which the badge test below relies on. The range check has to come before the
    // lookup.
    static const QString* const icons[] = {&ICON_CARD_IPC_ONLINE, &ICON_CARD_IPC_OFFLINE, &ICON_CARD_NVR_ONLINE,
                                           &ICON_CARD_NVR_OFFLINE};
    if (state < 0 || state > 3) return;
    const bool online = state % 2 == 0;
    DevStateIconLabel->setPixmap(QPixmap(*icons[state]));
    DevStateLabel->setText(online ? QObject::tr("Online") : QObject::tr("Offline"));
    DevStateLabel->setStyleSheet(QString::fromLatin1(online ? kOnlineStyle : kOfflineStyle));
}

void UI_DevInfoCard::slot_ShowRebootPopupWindows() { m_pRebootPopup->show(); }

// The popup is shown without an id, so the one sent is m_sIotId at the time of the answer. It is
// still the device the question was opened for, because SetIot hides the popup when the device
// changes. Any type other than Reboot just closes the popup.
void UI_DevInfoCard::slot_HandlePupupWindowButtonEvent(int type) {
    m_pRebootPopup->close();
    if (type == UI_RebootPopupWindow::Reboot) emit sig_RebootDevice(m_sIotId);
}
