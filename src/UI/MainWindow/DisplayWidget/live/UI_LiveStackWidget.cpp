#include "UI/MainWindow/DisplayWidget/live/UI_LiveStackWidget.h"

#include <QtConcurrent/QtConcurrent>

#include "Common/RememberPlayConfig.h"

namespace {

// Split count the remembered layout falls back to when it is cleared.
constexpr int kDefaultSplitCount = 6;

QString Args(std::initializer_list<QString> args) {
    return QLatin1Char('(') + QStringList(args).join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Num(qlonglong n) { return QString::number(n); }

}  // namespace

UI_LiveStackWidget::UI_LiveStackWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color:#1C1C1E;border:1px solid #2D2D2E;border-radius:4px;"));
}

UI_LiveStackWidget::~UI_LiveStackWidget() = default;

void UI_LiveStackWidget::InterruptRecord() { Note(QStringLiteral("InterruptRecord")); }

void UI_LiveStackWidget::InterruptIntercom() { Note(QStringLiteral("InterruptIntercom")); }

void UI_LiveStackWidget::ResetLive() { Note(QStringLiteral("ResetLive")); }

void UI_LiveStackWidget::ClearRememberPlay() {
    Note(QStringLiteral("ClearRememberPlay"));
    QtConcurrent::run([] {
        RememberPlayInfo_t empty;
        empty.count = kDefaultSplitCount;
        RememberPlayConfig::instance().SetRememberPlay(empty);
    });
}

void UI_LiveStackWidget::ContinuePlay(QVector<DeviceTree_t> list) {
    Note(QStringLiteral("ContinuePlay") + Args({Num(list.size())}));
}

void UI_LiveStackWidget::UpdateDeviceList() { Note(QStringLiteral("UpdateDeviceList")); }

void UI_LiveStackWidget::NetworkReconnected() { Note(QStringLiteral("NetworkReconnected")); }

void UI_LiveStackWidget::SetVideoAutoPause(bool bAutoPause) {
    m_bVideoAutoPause = bAutoPause;
    Note(QStringLiteral("SetVideoAutoPause") + Args({Num(bAutoPause)}));
}

void UI_LiveStackWidget::SetFullScreen(bool bFull) {
    m_bFullScreen = bFull;
    Note(QStringLiteral("SetFullScreen") + Args({Num(bFull)}));
}

void UI_LiveStackWidget::SetMaximized(bool bMax) {
    m_bMaximized = bMax;
    Note(QStringLiteral("SetMaximized") + Args({Num(bMax)}));
}

void UI_LiveStackWidget::PlayIot(QString sIotId) { Note(QStringLiteral("PlayIot") + Args({sIotId})); }

void UI_LiveStackWidget::DragList(QStringList list) {
    Note(QStringLiteral("DragList") + Args({list.join(QLatin1Char('|'))}));
}

void UI_LiveStackWidget::LiveFirstFrameArrived(int nPlayId) {
    Note(QStringLiteral("LiveFirstFrameArrived") + Args({Num(nPlayId)}));
}

void UI_LiveStackWidget::LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg) {
    Note(QStringLiteral("LiveInterComError") + Args({sIotId, Num(errorCode), sErrorMsg}));
}

void UI_LiveStackWidget::LiveInterComStatus(QString sIotId, int nStatus) {
    Note(QStringLiteral("LiveInterComStatus") + Args({sIotId, Num(nStatus)}));
}

void UI_LiveStackWidget::LiveMuteStatus(QString sIotId, bool bMute) {
    Note(QStringLiteral("LiveMuteStatus") + Args({sIotId, Num(bMute)}));
}

void UI_LiveStackWidget::LivePlayError(int nPlayId, int code, int subCode, QString message) {
    Note(QStringLiteral("LivePlayError") + Args({Num(nPlayId), Num(code), Num(subCode), message}));
}

void UI_LiveStackWidget::LivePlayStatus(QString sIotId, int nPlayStatus) {
    Note(QStringLiteral("LivePlayStatus") + Args({sIotId, Num(nPlayStatus)}));
}

void UI_LiveStackWidget::LiveStreamTypeStatus(QString sIotId, int nStreamType) {
    Note(QStringLiteral("LiveStreamTypeStatus") + Args({sIotId, Num(nStreamType)}));
}

void UI_LiveStackWidget::OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime) {
    Note(QStringLiteral("OneClickMaskingStatus") + Args({sIotId, Num(nOneClickMasking), Num(nTime)}));
}

void UI_LiveStackWidget::PtzSpeedStatus(QString sIotId, int ptzSpeed, qlonglong nTime) {
    Note(QStringLiteral("PtzSpeedStatus") + Args({sIotId, Num(ptzSpeed), Num(nTime)}));
}

void UI_LiveStackWidget::PtzLimitReached(QString sIotId, int ptzStatus, qlonglong nTime) {
    Note(QStringLiteral("PtzLimitReached") + Args({sIotId, Num(ptzStatus), Num(nTime)}));
}

void UI_LiveStackWidget::LivePhotoStatus(QString sIotId, int nStatus, QString sSnapShotFile) {
    Note(QStringLiteral("LivePhotoStatus") + Args({sIotId, Num(nStatus), sSnapShotFile}));
}

void UI_LiveStackWidget::LiveRecordStatus(QString sIotId, int nStatus, QString sRecordFile, long RecordTime) {
    Note(QStringLiteral("LiveRecordStatus") + Args({sIotId, Num(nStatus), sRecordFile, Num(RecordTime)}));
}

void UI_LiveStackWidget::RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime) {
    Note(QStringLiteral("RemainConnNumStatus") + Args({sIotId, Num(nRemainConnNum), Num(nTime)}));
}

void UI_LiveStackWidget::UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    Note(QStringLiteral("UpdateIotStatus") + Args({sIotId, Num(nStatus), Num(nTime)}));
}
