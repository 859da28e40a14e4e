/*
 * Shows a frameless confirmation window with a title row, a centred text and two buttons.
 * BuildForm creates the widgets and layouts, InitUi fills in texts and styles, and the constructor
 * then connects the buttons. Confirming emits sig_ConfirmDeleteMsg and hides the window;
 * cancelling or closing only hides it, so the same object can be shown again.
 */
#include "UI/MainWindow/DisplayWidget/Message/UI_DeleteMsgWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/Constants.h"
#include "Common/Translate.h"
#include "UI/Common/FormFont.h"
#include "UI/Common/TitleRow.h"

UI_DeleteMsgWidget::UI_DeleteMsgWidget(QWidget* parent) : QWidget(parent) {
    // BuildForm has to run before InitUi and the connections, since both use the widget pointers
    // it sets.
    BuildForm();
    InitUi();
    connect(pushButton_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_Cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_Delete, &QPushButton::clicked, this, [this] {
        // The signal carries no data: the receiver has to know what was to be deleted. Directly
        // connected slots have finished before the window hides.
        emit sig_ConfirmDeleteMsg();
        hide();
    });
}

UI_DeleteMsgWidget::~UI_DeleteMsgWidget() = default;

// Stacks three grid rows: the title row, a one pixel line, and the body with text and buttons.
void UI_DeleteMsgWidget::BuildForm() {
    setObjectName(QStringLiteral("UI_DeleteMsgWidget"));
    resize(437, 164);
    setMinimumSize(437, 164);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setContentsMargins(20, 0, 6, 6);
    // Two equal expanding spacers centre the title in the space left of the close button.
    titleRow->addItem(new QSpacerItem(33, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFixedHeight(34);
    label_Title->setFont(YaHeiFont(label_Title->font()));
    titleRow->addWidget(label_Title);
    titleRow->addItem(new QSpacerItem(33, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close = MakeCloseButton(this, QStringLiteral("pushButton_close"));
    titleRow->addWidget(pushButton_close);
    grid->addLayout(titleRow, 0, 0);

    auto* line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_line3"));
    line->setMaximumHeight(1);
    line->setStyleSheet(QStringLiteral("border: 1px solid #333333;"));
    grid->addWidget(line, 1, 0);

    auto* body = new QVBoxLayout();
    body->setObjectName(QStringLiteral("verticalLayout"));
    label_Text = new QLabel(this);
    label_Text->setObjectName(QStringLiteral("label_Text"));
    label_Text->setFont(YaHeiFont(label_Text->font(), 9));
    label_Text->setAlignment(Qt::AlignCenter);
    label_Text->setWordWrap(true);
    // Stretch 1 gives the text the spare height of the body, so a wrapped message gets room and
    // the buttons stay at the bottom.
    body->addWidget(label_Text, 1);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setContentsMargins(0, 0, 0, 26);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_Cancel = new QPushButton(this);
    pushButton_Cancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    pushButton_Cancel->setFixedSize(64, 32);
    pushButton_Cancel->setFont(YaHeiFont(pushButton_Cancel->font()));
    buttons->addWidget(pushButton_Cancel);
    pushButton_Delete = new QPushButton(this);
    pushButton_Delete->setObjectName(QStringLiteral("pushButton_Delete"));
    pushButton_Delete->setFixedSize(64, 32);
    pushButton_Delete->setFont(YaHeiFont(pushButton_Delete->font()));
    buttons->addWidget(pushButton_Delete);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    body->addLayout(buttons);
    grid->addLayout(body, 2, 0);
    // Only the body row grows when the window does; the title row and the line keep their place at
    // the top.
    grid->setRowStretch(2, 1);
}

void UI_DeleteMsgWidget::InitUi() {
    // Qt::Window keeps this a separate window even when it is given a parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // A plain QWidget subclass does not paint a style sheet background by itself; without this
    // attribute the frame style would not fill the window.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(DELETE_MSG_FRAME_STYLE);
    setWindowTitle(Tr("Title%1").arg(QString()));
    label_Title->setText(Tr("Msg Delete Title"));
    label_Title->setStyleSheet(DELETE_MSG_TITLE_STYLE);
    label_Text->setText(Tr("Msg Delete Tips"));
    label_Text->setStyleSheet(DELETE_MSG_TEXT_STYLE);
    pushButton_Delete->setText(Tr("Msg Delete"));
    pushButton_Delete->setStyleSheet(DELETE_MSG_CONFIRM_STYLE);
    pushButton_Cancel->setText(Tr("Cancel"));
    // The cancel button shares this style constant with the refresh button of the message page, so
    // a change to it shows in both places.
    pushButton_Cancel->setStyleSheet(DROPDOWN_FRAME_STYLE);
}
