#include "UI/MainWindow/DisplayWidget/Message/UI_MsgStackWidget.h"

namespace {

QString Args(std::initializer_list<QString> args) {
    return QLatin1Char('(') + QStringList(args).join(QLatin1Char(',')) + QLatin1Char(')');
}

}  // namespace

UI_MsgStackWidget::UI_MsgStackWidget(QWidget* parent) : QWidget(parent), m_date(QDate::currentDate()) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#1C1C1E;border:1px solid #2D2D2E;border-radius:4px;"));
}

UI_MsgStackWidget::~UI_MsgStackWidget() = default;

void UI_MsgStackWidget::ResetMsgPage() {
    m_sCurIotId.clear();
    Note(QStringLiteral("ResetMsgPage"));
}

void UI_MsgStackWidget::RefreshMsgList() { Note(QStringLiteral("RefreshMsgList")); }

void UI_MsgStackWidget::QueryEventMsg(QString sIotId) {
    Note(QStringLiteral("QueryEventMsg") + Args({sIotId}));
    m_sCurIotId = sIotId;
    emit sig_QueryEventMsg(sIotId, m_date);
}

void UI_MsgStackWidget::SetMsgIot(QString sIotId) {
    m_sCurIotId = sIotId;
    Note(QStringLiteral("SetMsgIot") + Args({sIotId}));
}

void UI_MsgStackWidget::MsgVodPlayStatus(QString sIotId, int nPlayStatus) {
    Note(QStringLiteral("MsgVodPlayStatus") + Args({sIotId, QString::number(nPlayStatus)}));
}

void UI_MsgStackWidget::MsgVodEmpty(int nPlayId, QString sIotId) {
    Note(QStringLiteral("MsgVodEmpty") + Args({QString::number(nPlayId), sIotId}));
}

void UI_MsgStackWidget::MsgVodPlayError() { Note(QStringLiteral("MsgVodPlayError")); }

void UI_MsgStackWidget::MsgVodFirstFrameArrived() { Note(QStringLiteral("MsgVodFirstFrameArrived")); }

void UI_MsgStackWidget::MsgVodCompletion() { Note(QStringLiteral("MsgVodCompletion")); }
