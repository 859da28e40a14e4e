/*
 * Shows a modal question before an alarm is raised and reports a yes through sig_OneKeyAlarm. The
 * constructor has BuildForm create the widgets, then adds window behaviour, texts and styles and
 * connects the three buttons. Confirm emits and hides, while the other ways out just hide, so the
 * same object can be shown again and again.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_OneKeyAlarm.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/IconPaths.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/TitleRow.h"

namespace {
const QString kFontFamily = QStringLiteral("微软雅黑");
}

UI_OneKeyAlarm::UI_OneKeyAlarm(QWidget* parent) : UI_MoveWidget(parent) {
    // Must run first: the lines below use the labels and buttons it creates.
    BuildForm();
    // Qt::Window makes the dialog a window of its own even with a parent, which still owns it.
    // Without a system frame there is no system close button, so the form brings its own.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ProgramTitle());
    // Blocks input to the application's other windows while the dialog is visible. Showing it does
    // not wait for an answer, so the caller learns of a confirmation from the signal.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground);
    // Keeps this window out of Qt's check for the last closed window, so it has no part in ending
    // the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    setStyleSheet(ONE_KEY_ALARM_FRAME_STYLE);
    label_Title->setText(QObject::tr("Tooltips Alarm"));
    label_Title->setStyleSheet(ONE_KEY_ALARM_TEXT_16_STYLE);
    label_Content->setText(QObject::tr("Alarm Tips"));
    label_Content->setStyleSheet(ONE_KEY_ALARM_TEXT_14_STYLE);
    scrollArea->setStyleSheet(DIALOG_SCROLL_STYLE);
    pushButton_Ok->setText(QObject::tr("Alarm Now"));
    pushButton_Ok->setStyleSheet(BUTTON_PRIMARY_STYLE);
    pushButton_Cancel->setText(QObject::tr("Cancel Alarm"));
    pushButton_Cancel->setStyleSheet(BUTTON_SECONDARY_STYLE);

    connect(pushButton_Ok, &QPushButton::clicked, this, &UI_OneKeyAlarm::Confirm);
    connect(pushButton_Cancel, &QPushButton::clicked, this, &UI_OneKeyAlarm::Cancel);
    connect(pushButton_Close, &QPushButton::clicked, this, &UI_OneKeyAlarm::Close);
}

UI_OneKeyAlarm::~UI_OneKeyAlarm() = default;

// Creates the widgets and layouts from top to bottom: title row, line, scrolling text, buttons.
// Meant for one call from the constructor, as a widget can hold only one top-level layout.
void UI_OneKeyAlarm::BuildForm() {
    setObjectName(QStringLiteral("UI_OneKeyAlarm"));
    resize(426, 229);
    setMinimumSize(412, 187);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    grid->addLayout(column, 0, 0);

    // The helper hands back the row with its title label and close button; the two widgets are
    // kept as members so that the constructor can style and connect them.
    const CentredTitleRow top = CentredTitleRow::Build(this, QStringLiteral("horizontalLayout_Title"),
                                                       QStringLiteral("pushButton_Close"));
    label_Title = top.title;
    pushButton_Close = top.close;
    auto* titleRow = top.row;
    column->addLayout(titleRow);
    label_Line = new QLabel(this);
    label_Line->setObjectName(QStringLiteral("label_Line"));
    label_Line->setFixedHeight(1);
    column->addWidget(label_Line);
    column->addSpacing(18 + 15);

    auto* contentRow = new QHBoxLayout();
    contentRow->setObjectName(QStringLiteral("horizontalLayout_Content"));
    contentRow->addItem(new QSpacerItem(21, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the contents follow the width of the scroll area, so the label wraps its text to that
    // width and a long text scrolls downwards.
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    label_Content = new QLabel(contents);
    label_Content->setObjectName(QStringLiteral("label_Content"));
    QFont contentFont(kFontFamily);
    contentFont.setPointSize(10);
    label_Content->setFont(contentFont);
    label_Content->setWordWrap(true);
    contentsLayout->addWidget(label_Content);
    // The scroll area takes ownership of contents, which was created without a parent. Its layout
    // has to be set before this call, or the contents would not show.
    scrollArea->setWidget(contents);
    contentRow->addWidget(scrollArea);
    contentRow->addItem(new QSpacerItem(17, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    column->addLayout(contentRow);
    column->addSpacing(25);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_Buttons"));
    buttonRow->setSpacing(8);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_Ok = new QPushButton(this);
    pushButton_Ok->setObjectName(QStringLiteral("pushButton_Ok"));
    pushButton_Ok->setFixedSize(88, 32);
    QFont okFont(kFontFamily);
    okFont.setPointSize(12);
    pushButton_Ok->setFont(okFont);
    pushButton_Ok->setCursor(Qt::PointingHandCursor);
    buttonRow->addWidget(pushButton_Ok);
    pushButton_Cancel = new QPushButton(this);
    pushButton_Cancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    pushButton_Cancel->setFixedSize(88, 32);
    pushButton_Cancel->setCursor(Qt::PointingHandCursor);
    buttonRow->addWidget(pushButton_Cancel);
    // Together with the equal spacer at the start of the row, this centres the button pair, which
    // is 88 + 8 + 88 = 184 pixels wide.
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(buttonRow);
}

// Emits before hiding, so directly connected slots run while the dialog is still visible and
// modal. The signal carries no device id; the receiver has to know which device is meant.
void UI_OneKeyAlarm::Confirm() {
    emit sig_OneKeyAlarm();
    hide();
}

// Gives no signal, so a listener cannot tell a refusal from a dialog that is still open.
void UI_OneKeyAlarm::Cancel() { hide(); }

void UI_OneKeyAlarm::Close() { hide(); }

void UI_OneKeyAlarm::closeEvent(QCloseEvent* event) {
    // The dialog is kept for the bar's whole life: a close request only hides it.
    event->ignore();
    // Needed because an ignored close event stops Qt from hiding the window itself.
    hide();
}
