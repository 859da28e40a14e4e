/*
 * Asks whether to switch the language and reports the reply through sig_SwitchLanguage. The
 * constructor stacks title row, line, tip and button row, lets InitUi set texts and styles, and
 * connects the three buttons to Answer, which sends the signal and closes the dialog. The switch
 * itself is left to the receiver of the signal.
 */
#include "UI/MainWindow/PersonalCenter/UI_ChangeLanguageTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/Translate.h"

UI_ChangeLanguageTips::UI_ChangeLanguageTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_ChangeLanguageTips"));
    resize(560, 200);
    setMinimumSize(560, 200);
    setMaximumHeight(200);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(10);
    box->setContentsMargins(0, 0, 0, 0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setFixedHeight(32);
    Title->setAlignment(Qt::AlignCenter);
    pushButton_Close = new QPushButton(this);
    pushButton_Close->setObjectName(QStringLiteral("pushButton_Close"));
    pushButton_Close->setIcon(QIcon(ICON_DEVICEMANAGE_CLOSE));
    auto* closeRow = new QHBoxLayout();
    // Keeps at least 20 px between title and button when a long title uses up the stretches.
    closeRow->setContentsMargins(20, 0, 0, 0);
    closeRow->addStretch();
    closeRow->addWidget(pushButton_Close);
    titleRow->addStretch();
    titleRow->addWidget(Title);
    titleRow->addLayout(closeRow);
    box->addLayout(titleRow);

    Line = new QLabel(this);
    Line->setObjectName(QStringLiteral("Line"));
    Line->setFixedSize(560, 1);
    box->addWidget(Line);

    auto* tipRow = new QHBoxLayout();
    LabelTips = new QLabel(this);
    LabelTips->setObjectName(QStringLiteral("LabelTips"));
    LabelTips->setFixedHeight(100);
    LabelTips->setAlignment(Qt::AlignCenter);
    tipRow->addStretch();
    tipRow->addWidget(LabelTips);
    tipRow->addStretch();
    box->addLayout(tipRow);

    auto* buttonRow = new QHBoxLayout();
    pushButton_No = new QPushButton(this);
    pushButton_No->setObjectName(QStringLiteral("pushButton_No"));
    pushButton_No->setFixedSize(80, 32);
    pushButton_Yes = new QPushButton(this);
    pushButton_Yes->setObjectName(QStringLiteral("pushButton_Yes"));
    pushButton_Yes->setFixedSize(80, 32);
    buttonRow->addStretch();
    buttonRow->addWidget(pushButton_No);
    buttonRow->addWidget(pushButton_Yes);
    buttonRow->addStretch();
    box->addLayout(buttonRow);

    InitUi();
    connect(pushButton_Yes, &QPushButton::clicked, this, [this] { Answer(true); });
    connect(pushButton_No, &QPushButton::clicked, this, [this] { Answer(false); });
    // The close button counts as a refusal: the receiver gets false, just as for pushButton_No.
    connect(pushButton_Close, &QPushButton::clicked, this, [this] { Answer(false); });
}

UI_ChangeLanguageTips::~UI_ChangeLanguageTips() = default;

void UI_ChangeLanguageTips::InitUi() {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    pushButton_Yes->setText(QObject::tr("Switch Language"));
    pushButton_No->setText(QObject::tr("Not Now"));
    Title->setText(QObject::tr("Tip Title"));
    LabelTips->setText(QObject::tr("Switch Tip"));
    pushButton_Yes->setStyleSheet(QStringLiteral(
        "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }"));
    // Colours with eight digits put alpha first: A6 is 166 of 255, about 65 percent opaque, and 33
    // is 51 of 255, or 20 percent.
    pushButton_No->setStyleSheet(
        QStringLiteral("color: #A6FFFFFF;border: 1px solid #33FFFFFF;border-radius: 2px;font-size:14px;"));
    pushButton_Close->setStyleSheet(QStringLiteral("border:none;background-color:#1F1F1F;"));
    Title->setStyleSheet(QStringLiteral("color: #D9FFFFFF;border:none;font-size:16px;"));
    LabelTips->setStyleSheet(QStringLiteral("color: #A6FFFFFF;border:none;font-size:14px;"));
    Line->setStyleSheet(QStringLiteral("border: 1px solid #33FFFFFF;"));
    setStyleSheet(QStringLiteral("background: #1F1F1F;border-radius: 2px;"));
}

// The signal goes out before the dialog closes, so directly connected slots run while it is still
// open. Such a slot must not delete the dialog at once, because close() still has to run on it;
// deleteLater() is fine.
void UI_ChangeLanguageTips::Answer(bool bChange) {
    emit sig_SwitchLanguage(bChange);
    close();
}
