/*
 * Builds a small frameless notice with a title, a tip text and an Ok button, then sets their
 * texts, styles and click handlers. BuildForm has to run before the rest of the constructor, since
 * it fills the label and button pointers used there.
 */
#include "UI/MainWindow/UI_NetworkTips.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include "Common/Constants.h"
#include "Common/IconPaths.h"
#include "Common/Translate.h"
#include "UI/Common/TitleRow.h"

UI_NetworkTips::UI_NetworkTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    BuildForm();

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // While the notice is visible, the program's other windows take no input until it is hidden
    // again.
    setWindowModality(Qt::ApplicationModal);
    // A notice: it never keeps the program alive once its windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    label_Title->setText(QObject::tr("Network Error Title"));
    label_Tips->setText(QObject::tr("Network Error Tips"));

    label_Title->setStyleSheet(NETWORK_TIPS_TEXT_16_STYLE);
    label_Tips->setStyleSheet(NETWORK_TIPS_TEXT_14_STYLE);
    pushButton_ok->setStyleSheet(NETWORK_TIPS_BUTTON_STYLE);
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the frame style below depends on it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(NETWORK_TIPS_FRAME_STYLE);

    // Both buttons hide rather than close or delete, so the same object can be shown again.
    connect(pushButton_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_ok, &QPushButton::clicked, this, &QWidget::hide);
}

UI_NetworkTips::~UI_NetworkTips() = default;

void UI_NetworkTips::BuildForm() {
    setObjectName(QStringLiteral("UI_NetworkTips"));
    QGridLayout* grid =
        BuildNoticeFrame(this, QStringLiteral("horizontalLayout_3"), &label_Title, &pushButton_close);

    grid->addLayout(MakeTipsRow(this, QStringLiteral("horizontalLayout_6"), &label_Tips), 1, 0);

    grid->addLayout(MakeOkRow(this, QStringLiteral("horizontalLayout_7"), &pushButton_ok), 2, 0);
    pushButton_ok->setText(QStringLiteral("Ok"));
}
