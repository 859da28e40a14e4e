/*
 * Fills the shared notice form with the account merge texts and a single button. That button and
 * the close button both lead to QWidget::close, so the dialog reports no choice to its user.
 */
#include "UI/Login/UI_AccountMerge.h"

#include <QLabel>
#include <QPushButton>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_AccountMerge::UI_AccountMerge(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    m_form = NoticeDialogForm::Build(this, QStringLiteral("UI_AccountMerge"),
                                     {QStringLiteral("pushButton_Yes")}, ACCOUNT_MERGE_FRAME_STYLE);
    // Index 0 is valid because exactly one button name was passed to Build; at() requires an
    // existing index.
    m_yes = m_form.buttons.at(0);

    m_form.title->setText(Tr("Account Merge Title"));
    m_form.tips->setText(Tr("Account Merge Tips"));
    m_yes->setText(Tr("Version Knew"));

    m_yes->setStyleSheet(BUTTON_PRIMARY_STYLE);

    connect(m_yes, &QPushButton::clicked, this, &QWidget::close);
    connect(m_form.close, &QPushButton::clicked, this, &QWidget::close);
}

UI_AccountMerge::~UI_AccountMerge() = default;
