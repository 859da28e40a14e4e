#include "UI/MainWindow/PersonalCenter/UI_PersonalCenter.h"

#include "Common/Translate.h"

UI_PersonalCenter::UI_PersonalCenter(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_PersonalCenter"));
    resize(194, 240);
    setMinimumSize(142, 240);
    setMaximumHeight(240);
    // A popup: a click elsewhere closes the menu.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #1F1F1F;border: 1px solid rgba(255,255,255,0.2);"));
}

UI_PersonalCenter::~UI_PersonalCenter() = default;
