#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"

#include "Common/Translate.h"

UI_EditUserInfo::UI_EditUserInfo(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_EditUserInfo"));
    setFixedSize(440, 440);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));
}

UI_EditUserInfo::~UI_EditUserInfo() = default;

void UI_EditUserInfo::SetUserPhoto(QString sPhotoPath) { m_sPhotoPath = sPhotoPath; }

void UI_EditUserInfo::SetUserInfo(AccountInfo_t info) { m_info = info; }
