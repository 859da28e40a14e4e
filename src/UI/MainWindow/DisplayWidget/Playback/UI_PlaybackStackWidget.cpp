#include "UI/MainWindow/DisplayWidget/Playback/UI_PlaybackStackWidget.h"

namespace {

QString Args(std::initializer_list<QString> args) {
    return QLatin1Char('(') + QStringList(args).join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Num(qlonglong n) { return QString::number(n); }

}  // namespace

UI_PlaybackStackWidget::UI_PlaybackStackWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#1C1C1E;border:1px solid #2D2D2E;border-radius:4px;"));
}

UI_PlaybackStackWidget::~UI_PlaybackStackWidget() = default;

void UI_PlaybackStackWidget::InterruptRecord() { Note(QStringLiteral("InterruptRecord")); }

void UI_PlaybackStackWidget::ClearPlayback() { Note(QStringLiteral("ClearPlayback")); }

void UI_PlaybackStackWidget::ResetPlayback() {
    m_sCurIotId.clear();
    Note(QStringLiteral("ResetPlayback"));
}

void UI_PlaybackStackWidget::setFullScreen(bool bFull) {
    Note(QStringLiteral("setFullScreen") + Args({Num(bFull)}));
}

void UI_PlaybackStackWidget::SetAutoPause(bool bAutoPause) {
    m_bAutoPause = bAutoPause;
    Note(QStringLiteral("SetAutoPause") + Args({Num(bAutoPause)}));
}

void UI_PlaybackStackWidget::SelectIot(QString sIotId) {
    m_sCurIotId = sIotId;
    Note(QStringLiteral("SelectIot") + Args({sIotId}));
}

void UI_PlaybackStackWidget::DragListToPlayback(QStringList fullList) {
    Note(QStringLiteral("DragListToPlayback") + Args({fullList.join(QLatin1Char('|'))}));
}

void UI_PlaybackStackWidget::RefreshVod(QVector<DeviceTree_t> list) {
    Note(QStringLiteral("RefreshVod") + Args({Num(list.size())}));
}

void UI_PlaybackStackWidget::SetMonthRecord(QString sIotId, QString sMonth, QString sRecordFlags,
                                            bool bCloud) {
    Note(QStringLiteral("SetMonthRecord") + Args({sIotId, sMonth, sRecordFlags, Num(bCloud)}));
}

void UI_PlaybackStackWidget::SetCurVodPosition(qlonglong timestampInMs) {
    Note(QStringLiteral("SetCurVodPosition") + Args({Num(timestampInMs)}));
}

void UI_PlaybackStackWidget::RefreshCloudRecords(QString sIotId) {
    Note(QStringLiteral("RefreshCloudRecords") + Args({sIotId}));
}

void UI_PlaybackStackWidget::RefreshSDRecords(QString sIotId) {
    Note(QStringLiteral("RefreshSDRecords") + Args({sIotId}));
}

void UI_PlaybackStackWidget::SetRemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    Note(QStringLiteral("SetRemainConnNum") + Args({sIotId, Num(nRemainConnNum), Num(nTime)}));
}

void UI_PlaybackStackWidget::SetUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    Note(QStringLiteral("SetUpdateIotStatus") + Args({sIotId, Num(nStatus), Num(nTime)}));
}

void UI_PlaybackStackWidget::SetVodEmpty(int nPlayId, QString sIotId) {
    Note(QStringLiteral("SetVodEmpty") + Args({Num(nPlayId), sIotId}));
}

void UI_PlaybackStackWidget::VodFirstFrameArrived(int nPlayId) {
    Note(QStringLiteral("VodFirstFrameArrived") + Args({Num(nPlayId)}));
}

void UI_PlaybackStackWidget::SetVodMuteStatus(QString sIotId, bool bMute) {
    Note(QStringLiteral("SetVodMuteStatus") + Args({sIotId, Num(bMute)}));
}

void UI_PlaybackStackWidget::VodPlayCompletion(QString sIotId) {
    Note(QStringLiteral("VodPlayCompletion") + Args({sIotId}));
}

void UI_PlaybackStackWidget::SetVodPlayError(int nPlayId, int code, int subCode, QString message) {
    Note(QStringLiteral("SetVodPlayError") + Args({Num(nPlayId), Num(code), Num(subCode), message}));
}

void UI_PlaybackStackWidget::SetVodPlayStatus(QString sIotId, int nPlayStatus) {
    Note(QStringLiteral("SetVodPlayStatus") + Args({sIotId, Num(nPlayStatus)}));
}

void UI_PlaybackStackWidget::SetVodRecordStatus(QString sIotId, int nStatus, QString sRecordFile,
                                                long RecordTime) {
    Note(QStringLiteral("SetVodRecordStatus") + Args({sIotId, Num(nStatus), sRecordFile, Num(RecordTime)}));
}

void UI_PlaybackStackWidget::SetVodSnapShotStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    Note(QStringLiteral("SetVodSnapShotStatus") + Args({sIotId, Num(nStatus), sSnapShotFile}));
}
