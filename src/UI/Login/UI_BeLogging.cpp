/*
 * Builds the waiting page of the login: a title, a 72x72 picture and a line of text below each
 * other. Everything happens in the constructor, and the page has no button or signal of its own.
 * Each item sits in a CentredRow, whose top and bottom margins make the vertical gaps, since the
 * grid's spacing is 0.
 */
#include "UI/Login/UI_BeLogging.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "Common/Constants.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"

UI_BeLogging::UI_BeLogging(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_BeLogging"));
    resize(376, 367);
    setMinimumSize(376, 367);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    QFont family = font();
    family.setFamily(QStringLiteral("微软雅黑"));

    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFont(family);
    grid->addLayout(CentredRow(label_Title, 28, 85), 0, 0);

    label_Icon = new QLabel(this);
    label_Icon->setObjectName(QStringLiteral("label_Icon"));
    label_Icon->setFixedSize(72, 72);
    // Scales the picture to the fixed label size, whatever size the file has.
    label_Icon->setScaledContents(true);
    label_Icon->setPixmap(QPixmap(ICON_LOGIN_WAIT));
    grid->addLayout(CentredRow(label_Icon, 0, 0), 1, 0);

    label_Tips = new QLabel(this);
    label_Tips->setObjectName(QStringLiteral("label_Tips"));
    label_Tips->setFont(family);
    grid->addLayout(CentredRow(label_Tips, 32, 0), 2, 0);

    // The expanding spacer in the last row takes up spare height, so the three rows above stay
    // together at the top when the page grows.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);

    label_Title->setText(Tr("Login Next"));
    label_Title->setStyleSheet(BE_LOGGING_TEXT_STYLE);
    label_Icon->setStyleSheet(LOGIN_LAST_NO_BORDER_STYLE);
    label_Tips->setText(Tr("Login Wait"));
    label_Tips->setStyleSheet(BE_LOGGING_ACCENT_TEXT_STYLE);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(BE_LOGGING_FRAME_STYLE);
}
