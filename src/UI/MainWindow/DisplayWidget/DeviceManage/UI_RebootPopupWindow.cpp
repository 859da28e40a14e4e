/*
 * Builds a frameless, application-modal confirmation window at fixed coordinates: a title row, a
 * scrollable tip text and a centred pair of buttons. The constructor creates the widgets first,
 * then InitUi gives them texts and styles, and the clicks are connected last. A click leaves the
 * window as it is and only emits sig_ClickButton with a value of the Button enum, so whoever
 * listens decides what happens next.
 */
#include "UI/MainWindow/DisplayWidget/DeviceManage/UI_RebootPopupWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/Translate.h"

namespace {

// Gives both choice buttons the same frame. Minimum and maximum height are both 32, so the height
// is fixed, while 78 is only the least width: a longer translated text can widen the button.
QPushButton* MakeChoiceButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumSize(78, 32);
    button->setMaximumHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(40, 20));
    return button;
}

// The handle and the page areas are coloured separately, and the arrow buttons get a height of 0
// so that they take no room in the 4 pixel wide bar.
const char* const kScrollAreaStyle =
    "QScrollArea{border:none;background:#FF1F1F1F;}"
    "QScrollBar:vertical{width:4px;background:#FF1F1F1F;border:none;margin:0px;}"
    "QScrollBar::handle:vertical{background:#FFFF801F;min-height:20px;border-radius:4px;}"
    "QScrollBar::handle:vertical:hover{background:#FFFF801F;min-height:20px;border-radius:4px;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#FF1F1F1F;}";

}  // namespace

UI_RebootPopupWindow::UI_RebootPopupWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_RebootPopupWindow"));
    resize(480, 200);

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setGeometry(16, 60, 441, 81);
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(QString::fromLatin1(kScrollAreaStyle));
    // Created without a parent because setWidget below hands it to the scroll area, which owns it
    // from then on. The scroll area also resizes it to the viewport, since setWidgetResizable is
    // on.
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 439, 79);
    RebootTipLabel = new QLabel(contents);
    RebootTipLabel->setObjectName(QStringLiteral("RebootTipLabel"));
    RebootTipLabel->setGeometry(0, 0, 441, 71);
    RebootTipLabel->setWordWrap(true);
    scrollArea->setWidget(contents);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    buttons->setGeometry(70, 140, 341, 51);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setContentsMargins(0, 0, 0, 0);
    CancelButton = MakeChoiceButton(buttons, QStringLiteral("CancelButton"));
    RebootButton = MakeChoiceButton(buttons, QStringLiteral("RebootButton"));
    // This stretch and the one after the buttons share the spare width, which keeps the pair in
    // the middle of the row.
    buttonRow->addStretch();
    buttonRow->addWidget(CancelButton);
    buttonRow->addWidget(RebootButton);
    buttonRow->addStretch();

    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
    title->setGeometry(10, 0, 461, 43);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setContentsMargins(0, 0, 0, 0);
    TitleLabel = new QLabel(title);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    CloseButton = new QPushButton(title);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setCursor(Qt::PointingHandCursor);
    CloseButton->setIcon(QIcon(ICON_DEVICEMANAGE_CLOSE));
    CloseButton->setIconSize(QSize(16, 16));
    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    closeRow->addStretch();
    closeRow->addWidget(CloseButton);
    // The stretch on the left and the one inside closeRow balance each other, so the title sits
    // near the middle while the close button stays at the right edge.
    titleRow->addStretch();
    titleRow->addWidget(TitleLabel);
    titleRow->addLayout(closeRow);

    LineLabel = new QLabel(this);
    LineLabel->setObjectName(QStringLiteral("LineLabel"));
    LineLabel->setGeometry(0, 50, 480, 1);

    // Has to come after every widget above is created, because InitUi dereferences the member
    // pointers without a check.
    InitUi();
    // The three connections differ only in the code sent: 2 for reboot, 0 for the close button and
    // 1 for cancel. Close and cancel stay distinguishable to the receiver.
    connect(RebootButton, &QPushButton::clicked, this, [this] { emit sig_ClickButton(Reboot); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { emit sig_ClickButton(Close); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { emit sig_ClickButton(Cancel); });
}

UI_RebootPopupWindow::~UI_RebootPopupWindow() = default;

void UI_RebootPopupWindow::InitUi() {
    // Qt::Window makes this a top-level window even when a parent is given. Without a system
    // frame, the close button in the title row stands in for the usual one.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    RebootButton->setText(QObject::tr("Reboot Now"));
    CancelButton->setText(QObject::tr("Cancel Reboot"));
    TitleLabel->setText(QObject::tr("Reboot"));
    RebootTipLabel->setText(QObject::tr("Reboot Tip"));
    RebootButton->setStyleSheet(QStringLiteral(
        "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }"));
    TitleLabel->setStyleSheet(QStringLiteral("color: #D9FFFFFF;border:none;font-size:16px;"));
    CancelButton->setStyleSheet(
        QStringLiteral("color: #A6FFFFFF;border: 1px solid #33FFFFFF;border-radius: 2px;font-size:14px;"));
    CloseButton->setStyleSheet(QStringLiteral("border:none;background-color:#1F1F1F;"));
    RebootTipLabel->setStyleSheet(QStringLiteral("color: #A6FFFFFF;border:none;font-size:14px;"));
    LineLabel->setStyleSheet(QStringLiteral("border: 1px solid #33FFFFFF;"));
    // A sheet set on the window also reaches its children, but a child's own sheet wins where both
    // set a property. That is why the reboot button keeps its orange background.
    setStyleSheet(QStringLiteral("background: #1F1F1F;border:none;border-radius: 2px;"));
}
