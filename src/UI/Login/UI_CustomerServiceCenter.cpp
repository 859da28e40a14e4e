/*
 * Builds a small window with an online-service row, an e-mail row and a phone row, and keeps the
 * state behind them. SetCustomerConfig picks the chat address, switches the contact rows on or
 * off, sets the height and shows the window. The identity arrives separately through SetUserId or
 * SetUserIdFromMachine, in any order with the configuration, because ChatPageUrl joins the two
 * only when the address is asked for. A generation counter shared by the two identity setters
 * decides which of them counts when a background read finishes late. Both copy buttons go through
 * CopyText and share one toast.
 */
#include "UI/Login/UI_CustomerServiceCenter.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/InstallSettings.h"
#include "Common/Log.h"
#include "Common/PoolTask.h"
#include "Common/Translate.h"
#include "Platform/MachineIdentity.h"
#include "UI/Common/UI_PopupTips.h"
#include "UI/Common/UI_UrlOpener.h"

namespace {

const char* const kCloseIcon = ":/img/icon/Login/close.png";
const QString kButtonStyle = QStringLiteral("border:none;background-color:#1F1F1F;");
const QString kTextStyle = QStringLiteral("font-weight:500;font-size:16px;color:#FFFFFF;");
const QString kLineStyle = QStringLiteral("border:1px solid #333333;");

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

QPushButton* IconButton(QWidget* parent, const char* name, const QString& icon, int size) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(size, size);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The separator is an empty label one pixel high; the constructor gives it its colour through
// kLineStyle.
QLabel* Line(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedHeight(1);
    l->setMinimumWidth(340);
    return l;
}

QLabel* RowLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMaximumHeight(45);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

}  // namespace

// The static is created on first use and starts empty, which SetUserIdFromMachine takes as the
// request for the product UUID.
UI_CustomerServiceCenter::MachineIdReader& UI_CustomerServiceCenter::machineIdReader() {
    static MachineIdReader reader;
    return reader;
}

void UI_CustomerServiceCenter::SetMachineIdReader(MachineIdReader reader) {
    machineIdReader() = std::move(reader);
}

UI_CustomerServiceCenter::UI_CustomerServiceCenter(QWidget* parent) : UI_MoveWidget(parent) {
    setWindowTitle(ProgramTitle());
    // Creates the widgets that the styles, texts and connections below dereference, so it has to
    // run first.
    BuildUi();
    m_toast = new UI_PopupTips();

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground);

    for (QPushButton* b : {m_close, m_onlineServiceButton, m_copyEmail, m_copyPhone})
        b->setStyleSheet(kButtonStyle);
    for (QLabel* l : {m_title, m_onlineService, m_mail, m_userMail, m_phone, m_userPhone})
        l->setStyleSheet(kTextStyle);
    for (QLabel* l : {m_lineService, m_lineEmail, m_linePhone}) l->setStyleSheet(kLineStyle);
    // This sheet has no selector and therefore reaches the children too; where both set a
    // property, the sheets given to the buttons and labels above win.
    setStyleSheet(QStringLiteral("background-color:#1F1F1F;"));

    m_title->setText(Tr("Customer Service center"));
    m_onlineService->setText(Tr("Online Service"));
    m_mail->setText(Tr("Online Mail"));
    m_phone->setText(Tr("PhoneNum"));

    connect(m_close, &QPushButton::clicked, this, [this] {
        // The window is hidden rather than closed, so its identity and last configuration remain
        // for the next time it is shown.
        hide();
        emit sig_Close();
    });
    // The label is read at the moment of the click, so the copy matches the entry on display and
    // not the one present when the connection was made.
    connect(m_copyEmail, &QPushButton::clicked, this, [this] { CopyText(m_userMail->text()); });
    connect(m_copyPhone, &QPushButton::clicked, this, [this] { CopyText(m_userPhone->text()); });
    connect(m_onlineServiceButton, &QPushButton::clicked, this, &UI_CustomerServiceCenter::OpenOnlineService);
}

UI_CustomerServiceCenter::~UI_CustomerServiceCenter() { delete m_toast; }

void UI_CustomerServiceCenter::BuildUi() {
    setObjectName(QStringLiteral("UI_CustomerServiceCenter"));
    resize(342, 165);
    setMinimumSize(340, 45);
    setMaximumWidth(342);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    // Title row; the fixed spacer balances the close button so that the title stays centred.
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_Title"));
    m_title->setMinimumSize(80, 32);
    QFont titleFont{QStringLiteral("Microsoft YaHei")};
    titleFont.setPointSize(14);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_close = IconButton(this, "pushButton_Close", QString::fromLatin1(kCloseIcon), 40);
    titleRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(m_title);
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);

    m_lineService = Line(this, "labelLine_Service");
    column->addWidget(m_lineService);

    auto* serviceRow = new QHBoxLayout();
    serviceRow->setObjectName(QStringLiteral("horizontalLayout_Service"));
    serviceRow->setContentsMargins(10, 0, 0, 0);
    m_onlineService = RowLabel(this, "label_onlineService");
    m_onlineService->setOpenExternalLinks(false);
    m_onlineService->setTextInteractionFlags(Qt::NoTextInteraction);
    m_onlineServiceButton = IconButton(this, "pushButton_onlineService", ICON_LOGIN_RIGHT_ARROW, 32);
    serviceRow->addWidget(m_onlineService);
    serviceRow->addSpacerItem(Expanding());
    serviceRow->addWidget(m_onlineServiceButton);
    column->addLayout(serviceRow);

    m_lineEmail = Line(this, "labelLine_Email");
    column->addWidget(m_lineEmail);

    auto* mailRow = new QHBoxLayout();
    mailRow->setObjectName(QStringLiteral("horizontalLayout_Mail"));
    mailRow->setContentsMargins(10, 0, 0, 0);
    m_mail = RowLabel(this, "label_mail");
    m_mail->setMinimumWidth(80);
    m_mail->setMaximumWidth(140);
    m_userMail = RowLabel(this, "label_usermail");
    // Plain text shows the configured entry literally even if it contains markup, and text() hands
    // the same string to CopyText.
    m_userMail->setTextFormat(Qt::PlainText);
    m_copyEmail = IconButton(this, "pushButton_copyEmail", ICON_LOGIN_COPY, 32);
    mailRow->addWidget(m_mail);
    mailRow->addWidget(m_userMail);
    mailRow->addWidget(m_copyEmail);
    column->addLayout(mailRow);

    m_linePhone = Line(this, "labelLine_Phone");
    column->addWidget(m_linePhone);

    auto* phoneRow = new QHBoxLayout();
    phoneRow->setObjectName(QStringLiteral("horizontalLayout_Phone"));
    phoneRow->setContentsMargins(10, 0, 0, 0);
    m_phone = RowLabel(this, "label_phone");
    m_phone->setMinimumWidth(80);
    m_phone->setMaximumWidth(140);
    m_userPhone = RowLabel(this, "label_userphone");
    m_userPhone->setTextFormat(Qt::PlainText);
    m_copyPhone = IconButton(this, "pushButton_copyPhone", ICON_COPY, 32);
    phoneRow->addWidget(m_phone);
    phoneRow->addWidget(m_userPhone);
    phoneRow->addWidget(m_copyPhone);
    column->addLayout(phoneRow);
}

void UI_CustomerServiceCenter::SetCustomerConfig(CustomerConfigInfo_t info) {
    // Any other value leaves the provider and address of an earlier configuration in place; before
    // the first known provider the address is empty and the arrow stays hidden.
    if (info.onlineCustomer == 1) {
        m_chatProvider = 1;
        m_chatAddress = InstallSettings::instance().ChatPageType1();
    } else if (info.onlineCustomer == 2) {
        m_chatProvider = 2;
        m_chatAddress = InstallSettings::instance().ChatPageType2();
    }
    // The arrow is offered only while there is a chat page to open.
    m_onlineServiceButton->setVisible(!m_chatAddress.isEmpty());

    // Status 2 alone switches a contact row on. Otherwise its separator, caption, entry and button
    // are hidden together so that the row gives up its space, and the label keeps its previous
    // text unseen.
    const bool emailOn = info.emailCustomerStatus == 2;
    if (emailOn) m_userMail->setText(info.emailCustomer);
    for (QWidget* w : std::initializer_list<QWidget*>{m_lineEmail, m_mail, m_userMail, m_copyEmail})
        w->setVisible(emailOn);

    const bool phoneOn = info.phoneCustomerStatus == 2;
    if (phoneOn) m_userPhone->setText(info.phoneCustomer);
    for (QWidget* w : std::initializer_list<QWidget*>{m_linePhone, m_phone, m_userPhone, m_copyPhone})
        w->setVisible(phoneOn);

    // The 2 stands for the title and online-service rows. With e-mail on and phone off this gives
    // (2 + 1 + 0) * 45 = 135; with both on it gives 180, and with neither 90.
    m_height = (2 + (emailOn ? 1 : 0) + (phoneOn ? 1 : 0)) * kRowHeight;
    LOG(ERROR) << "Height:" << m_height;
    resize(width(), m_height);
    show();
}

void UI_CustomerServiceCenter::SetUserId(const QString& userId) {
    // Makes a machine read that is still running stale, so its result cannot replace this id.
    ++m_userIdGeneration;
    m_userId = userId;
}

void UI_CustomerServiceCenter::SetUserIdFromMachine() {
    // The task remembers the number of its own request. If this call makes the counter 1 and
    // SetUserId then makes it 2, the late result still carries 1 and is dropped; of two machine
    // reads, only the later request can set the id.
    const quint64 generation = ++m_userIdGeneration;
    // The worker gets its own copy, so a SetMachineIdReader call in the meantime affects later
    // requests only. A replacement reader must be able to run outside the window's thread.
    MachineIdReader reader = machineIdReader();
    if (!reader) reader = [] { return Platform::ProductUuidText().trimmed(); };

    // If the window is gone first, the result is dropped with it.
    RunPoolTask(this, reader, [this, generation](const QString& userId) {
        // The counter has no lock, so this callback relies on running in the same thread as the
        // setters. Until it passes this test, UserId() returns the previous identity.
        if (generation != m_userIdGeneration) return;
        m_userId = userId;
    });
}

QString UI_CustomerServiceCenter::ChatPageUrl() const {
    if (m_chatAddress.isEmpty()) return {};
    // Encoding keeps reserved characters in the id from changing the structure of the address: "a
    // b&c" is appended as "a%20b%26c". An empty id leaves the address as it is.
    if (m_chatProvider == 1) return m_chatAddress + QString::fromLatin1(QUrl::toPercentEncoding(m_userId));
    return m_chatAddress;
}

void UI_CustomerServiceCenter::OpenOnlineService() {
    // Hides even when there is no address to open, and does so without emitting sig_Close, which
    // belongs to the close button.
    hide();
    const QString address = ChatPageUrl();
    if (address.isEmpty()) return;
    UI_UrlOpener::OpenHttps(address);
}

// The single toast is reused, so its text is set before each display.
void UI_CustomerServiceCenter::CopyText(const QString& text) {
    m_toast->move(x() + width() / 2 - m_toast->width() / 2, y() + height() + 20);
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        m_toast->SetText(QStringLiteral("Copied Failed"));
        m_toast->ShowTips(1);
        return;
    }
    clipboard->setText(text, QClipboard::Clipboard);
    m_toast->SetText(Tr("Successful replication"));
    m_toast->ShowTips(1);
}
