/*
 * Fills the shared notice form with the texts of an upgrade prompt and wires its buttons. The yes
 * button opens the download page and then closes the widget, while the no button and the title
 * bar's close button just close it.
 */
#include "UI/Login/UI_VersionLow.h"

#include <QLabel>
#include <QPushButton>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/UI_UrlOpener.h"

UI_VersionLow::UI_VersionLow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    m_form = NoticeDialogForm::Build(this, QStringLiteral("UI_VersionLow"),
                                     {QStringLiteral("pushButton_No"), QStringLiteral("pushButton_Yes")},
                                     VERSION_LOW_FRAME_STYLE);
    // The indexes follow the order of the names passed to Build above: 0 is pushButton_No, 1 is
    // pushButton_Yes. Reordering that list would swap the two roles.
    m_no = m_form.buttons.at(0);
    m_yes = m_form.buttons.at(1);

    m_form.title->setText(Tr("Version Upgrade"));
    m_form.tips->setText(Tr("Version low"));
    m_yes->setText(Tr("Version Download"));
    m_no->setText(Tr("Version Knew"));

    m_yes->setStyleSheet(BUTTON_PRIMARY_STYLE);
    m_no->setStyleSheet(NOTICE_DIALOG_BORDERED_TEXT_STYLE);

    connect(m_yes, &QPushButton::clicked, this, [this] {
        // The download page is a translation: one address per language.
        UI_UrlOpener::OpenHttps(Tr("Pellox Download Website"));
        close();
    });
    connect(m_no, &QPushButton::clicked, this, &QWidget::close);
    connect(m_form.close, &QPushButton::clicked, this, &QWidget::close);
}

UI_VersionLow::~UI_VersionLow() = default;
