/*
 * Builds a search box with a button inside it and sends the text as it stands on Return or a
 * click, so an empty box sends an empty string. A click mutes the button by blocking its signals
 * until a single-shot timer lifts the block; Return bypasses this guard.
 */
#include "UI/MainWindow/DeviceTree/UI_EquipmentLineEdit.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

#include "Common/Constants.h"
#include "Common/Translate.h"

UI_EquipmentLineEdit::UI_EquipmentLineEdit(QWidget* parent) : QLineEdit(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(LINE_EDIT_SEARCH_STYLE);
    setPlaceholderText(Tr("InputSearchDevice"));
    setEchoMode(QLineEdit::Normal);

    m_pSearchButton = new QPushButton(this);
    m_pSearchButton->setObjectName(QStringLiteral("pushButton_Search"));
    m_pSearchButton->setIcon(QIcon(ICON_SEARCH));
    m_pSearchButton->setStyleSheet(EQUIPMENT_SEARCH_BUTTON_STYLE);
    m_pSearchButton->setCursor(Qt::PointingHandCursor);
    m_pSearchButton->setText(QString());

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(m_pSearchButton, 0, Qt::AlignRight);

    m_guardTimer.setObjectName(QStringLiteral("searchGuardTimer"));
    m_guardTimer.setSingleShot(true);
    m_guardTimer.setInterval(kClickGuardMs);
    connect(&m_guardTimer, &QTimer::timeout, this, &UI_EquipmentLineEdit::slot_UnlockSearchButton);

    connect(this, &QLineEdit::returnPressed, this, [this] { emit sig_Search(text()); });
    connect(m_pSearchButton, &QPushButton::clicked, this, &UI_EquipmentLineEdit::onSearchClicked);
}

void UI_EquipmentLineEdit::onSearchClicked() {
    // Blocked before the emit, so a click that arrives while a sig_Search handler still runs is
    // dropped too. The button keeps its enabled look, but none of its signals get out.
    m_pSearchButton->blockSignals(true);
    emit sig_Search(text());
    m_guardTimer.start();
}

void UI_EquipmentLineEdit::slot_UnlockSearchButton() { m_pSearchButton->blockSignals(false); }
