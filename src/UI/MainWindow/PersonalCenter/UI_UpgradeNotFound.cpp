/*
 * The constructor stacks the rows from top to bottom (title with close button, line, tip text,
 * confirm button), and InitUi then fills in the texts, styles and window flags. The helpers from
 * SmallDialogRows hand the new widgets back through the addresses of the pointer members, so a row
 * has to be made before its members are used. Both buttons simply close the window, and no result
 * is reported to the caller.
 */
#include "UI/MainWindow/PersonalCenter/UI_UpgradeNotFound.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Constants.h"
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"
#include "Common/Translate.h"

UI_UpgradeNotFound::UI_UpgradeNotFound(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_UpgradeNotFound"));
    resize(410, 179);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(10);
    box->setContentsMargins(0, 0, 0, 0);

    QHBoxLayout* titleRow = MakeTitleCloseRow(this, &TitleLabel, &CloseButton);
    TitleLabel->setMinimumSize(80, 40);
    TitleLabel->setMaximumHeight(40);
    box->addLayout(titleRow);

    LineLabel = MakeLineLabel(this, 410);
    box->addWidget(LineLabel);

    auto* tipRow = new QHBoxLayout();
    tipRow->setContentsMargins(40, 0, 0, 0);
    auto* tipColumn = new QVBoxLayout();
    tipColumn->setSpacing(0);
    NotFonudTipLabel = new QLabel(this);
    NotFonudTipLabel->setObjectName(QStringLiteral("NotFonudTipLabel"));
    NotFonudTipLabel->setMinimumSize(360, 40);
    NotFonudTipLabel->setMaximumHeight(40);
    NotFonudTipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tipColumn->addWidget(NotFonudTipLabel);
    tipColumn->addStretch();
    tipRow->addLayout(tipColumn);
    box->addLayout(tipRow);
    // This spacer and the one below the confirm row both expand, so they share the spare height
    // around the button.
    box->addSpacerItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding));

    box->addLayout(MakeConfirmRow(this, &ConfirmButton));
    ConfirmButton->setMaximumHeight(40);
    box->addSpacerItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Comes after the last row, because InitUi uses the label and button pointers without checking
    // them.
    InitUi();
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ConfirmButton, &QPushButton::clicked, this, &QWidget::close);
}

UI_UpgradeNotFound::~UI_UpgradeNotFound() = default;

void UI_UpgradeNotFound::InitUi() {
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));
    setWindowModality(Qt::ApplicationModal);
    // Changing window flags hides a widget that is already visible, so this belongs before the
    // first show.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    TitleLabel->setText(QObject::tr("New Version Not Found"));
    ConfirmButton->setText(QObject::tr("Close"));
    // The break tag makes the label read the text as rich text with two lines; with APP_VERSION
    // "1.2.3" the untranslated second line is "Version: V1.2.3".
    NotFonudTipLabel->setText(QObject::tr("Version Not Found") + QObject::tr("<br/>") + QObject::tr("Version") +
                              QStringLiteral(": V%1").arg(APP_VERSION));
    LineLabel->setStyleSheet(QStringLiteral("border: 1px solid #333333;"));
    TitleLabel->setStyleSheet(QStringLiteral("font-weight: 500;font-size: 16px;color: #FFFFFF;text-align: left;"));
    CloseButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:#1F1F1F;}"));
    NotFonudTipLabel->setStyleSheet(
        QStringLiteral("opacity: 0.65;font-weight: 400;font-size: 14px;color: #FFFFFF;"));
    ConfirmButton->setStyleSheet(
        QStringLiteral("QPushButton{border: 1px solid rgba(255,255,255,0.2);border-radius: 2px;font-weight: 500;"
                       "font-size: 14px;color: rgba(255,255,255,0.65);}"));
}
