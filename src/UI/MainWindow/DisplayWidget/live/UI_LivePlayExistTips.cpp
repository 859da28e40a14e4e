/*
 * Builds a frameless, application-modal notice whose title and text depend on why a device cannot
 * be played. The constructor creates the form, styles it and fills in the first variant; a caller
 * then picks a variant with SetUserStyle and calls show itself. Both buttons hide the widget
 * rather than destroy it, so one instance can be shown again and again.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_LivePlayExistTips.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include "Common/IconPaths.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/TitleRow.h"

UI_LivePlayExistTips::UI_LivePlayExistTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    // Creates the labels and buttons that the styling and the connections below dereference, so it
    // has to come first.
    BuildForm();
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    // Qt leaves this window out when it decides whether the last window has closed, so an open
    // notice does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // A QWidget subclass paints a style-sheet background only with this attribute or a paintEvent
    // of its own.
    setAttribute(Qt::WA_StyledBackground);

    setStyleSheet(LIVE_PLAY_EXIST_FRAME_STYLE);
    label_Title->setStyleSheet(QStringLiteral("color:#D9FFFFFF;border:0px;font-size: 16 px;"));
    label_Tips->setStyleSheet(QStringLiteral("color:#A6FFFFFF;border:0px;font-size: 14 px;"));
    pushButton_ok->setStyleSheet(QStringLiteral(
        "color:#A6FFFFFF;background-color:1F1F1F; border:1px solid #333333;border-radius:2px;"));
    pushButton_ok->setText(QObject::tr("Live Close Show"));
    SetUserStyle(VariantAlreadyPlaying);

    connect(pushButton_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_ok, &QPushButton::clicked, this, &QWidget::hide);
}

UI_LivePlayExistTips::~UI_LivePlayExistTips() = default;

void UI_LivePlayExistTips::BuildForm() {
    setObjectName(QStringLiteral("UI_LivePlayExistTips"));
    QGridLayout* grid =
        BuildNoticeFrame(this, QStringLiteral("horizontalLayout_Title"), &label_Title, &pushButton_close);
    label_Line = new QLabel(this);
    label_Line->setObjectName(QStringLiteral("label_Line"));
    label_Line->setFixedHeight(1);
    grid->addWidget(label_Line, 1, 0);

    grid->addLayout(MakeTipsRow(this, QStringLiteral("horizontalLayout_Tips"), &label_Tips), 2, 0);

    grid->addLayout(MakeOkRow(this, QStringLiteral("horizontalLayout_Button"), &pushButton_ok), 3, 0);
}

void UI_LivePlayExistTips::SetUserStyle(int variant) {
    if (variant == VariantAlreadyPlaying) {
        label_Title->setText(QObject::tr("Live Iot playing Title"));
        label_Tips->setText(QObject::tr("Live Iot playing Tips"));
    } else if (variant == VariantNoFreePane) {
        label_Title->setText(QObject::tr("Live Iot play Wrong Title"));
        label_Tips->setText(QObject::tr("Live Iot play Wrong Tips"));
    }
}
