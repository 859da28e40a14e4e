/*
 * Starts playback of a device in one or two panes and relays calls and signals between the panes
 * and the page. setIot runs the chain: clear the panes, check the source, fill the panes, store
 * the id, then emit the month query and the play request; a stop at an earlier step emits neither
 * request. Results come back by player number, where 0 and 1 pick a pane, or by device id, which
 * is handed to the panes for them to deal with.
 */
#include "UI_SplitPlayback.h"

#include <QGridLayout>

#include "Common/IotModel.h"
#include "Common/Log.h"
#include "UI/Common/PlaybackRefusal.h"
#include "UI_Playback.h"

UI_SplitPlayback::UI_SplitPlayback(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_SplitPlayback"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    // Created without a parent; adding them to the grid, which is installed on this widget, makes
    // this widget their parent and owner.
    m_pPane0 = new UI_Playback(nullptr);
    m_pPane1 = new UI_Playback(nullptr);
    m_pPane0->setObjectName(QStringLiteral("playbackPane0"));
    m_pPane1->setObjectName(QStringLiteral("playbackPane1"));
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSpacing(0);
    m_pGrid->addWidget(m_pPane0, 0, 0);
    m_pGrid->addWidget(m_pPane1, 0, 1);
    // Shown after joining the grid, because a widget without a parent would open as a window of
    // its own. Hidden pane 1 takes no room, so pane 0 fills the width.
    m_pPane0->show();
    m_pPane1->hide();
    m_pPane0->SetIndex(0);
    m_pPane1->SetIndex(1);
    m_bOnePane = true;
    InitConnect();
}

UI_SplitPlayback::~UI_SplitPlayback() = default;

void UI_SplitPlayback::InitConnect() {
    // Pane 0 alone drives the buttons. The lambda reads m_sIotId when the signal fires, so it
    // sends the device stored at that moment.
    connect(m_pPane0, &UI_Playback::sig_UpdateBtnStates, this, [this] { emit sig_UpdateBtnStates(m_sIotId); });
    connect(m_pPane0, &UI_Playback::sig_VodEmptyTips, this, &UI_SplitPlayback::sig_VodEmptyTips);
    for (UI_Playback* pane : {m_pPane0, m_pPane1}) {
        connect(pane, &UI_Playback::sig_PlaybackDoubleClicked, this, &UI_SplitPlayback::OnDoubleClicked);
        connect(pane, &UI_Playback::sig_VodPause, this, &UI_SplitPlayback::sig_VodPause);
        connect(pane, &UI_Playback::sig_Refresh, this, &UI_SplitPlayback::OnRefresh);
        connect(pane, &UI_Playback::sig_StopPlay, this, &UI_SplitPlayback::sig_StopPlay);
    }
}

void UI_SplitPlayback::setIot(QString sIotId, QDate date, bool bCloud) {
    if (sIotId.isEmpty()) {
        LOG(INFO) << "m_sIotId is empty, can't Playback";
        return;
    }
    emit sig_UpdateBtnStates(QString());
    // Clearing comes before the checks, so a refusal reaches pane 0 after its cache is cleared and
    // with pane 1 out of view.
    m_pPane0->ClearPlaybackCache();
    m_pPane1->ClearPlaybackCache();
    m_pPane1->hide();

    if (!Accepts(sIotId, bCloud)) return;
    if (!SelectPanes(IotModel::instance().GetQX6List(sIotId))) return;
    // Stored after both checks, so a refused device leaves the earlier id in place.
    m_sIotId = sIotId;
    RequestPlayback(sIotId, date, bCloud);
}

bool UI_SplitPlayback::Accepts(const QString& sIotId, bool bCloud) {
    using namespace PlaybackRefusal;
    const Verdict verdict =
        bCloud ? Cloud(sIotId, NotSupportedCheck::Refuse) : Card(sIotId, OfflineCheck::Refuse);
    // A reason without a case here would still be logged and refused, but pane 0 would show no
    // message.
    switch (verdict.reason) {
        case Reason::None:
            return true;
        case Reason::NotSupported:
            m_pPane0->SetNotSupport();
            break;
        case Reason::Offline:
            m_pPane0->SetOffline(verdict.offlineTime);
            break;
        case Reason::DiskState:
            m_pPane0->SetDiskState(verdict.status);
            break;
        case Reason::StorageState:
            m_pPane0->SetStorageState(verdict.status);
            break;
        case Reason::CloudState:
            m_pPane0->SetCloudState(verdict.status);
            break;
    }
    LogNotGranted(verdict, sIotId);
    return false;
}

bool UI_SplitPlayback::SelectPanes(const QStringList& list) {
    LOG(INFO) << "UI_SplitPlayback::setIot list.size:" << list.size();
    if (list.isEmpty() || list.size() > 2) {
        LOG(ERROR) << "UI_SplitPlayback::setIot wrong list.size:" << list.size();
        return false;
    }
    m_pPane0->SelIot(list.at(0));
    m_pPane0->show();
    if (list.size() == 1) {
        m_pPane1->hide();
        m_bOnePane = true;
    } else {
        m_pPane1->SelIot(list.at(1));
        m_pPane1->show();
        m_bOnePane = false;
    }
    return true;
}

void UI_SplitPlayback::RequestPlayback(const QString& sIotId, const QDate& date, bool bCloud) {
    // The month goes out as year and month, 5 March 2024 as 202403, and with direct connections
    // its receivers finish before playback is requested.
    emit sig_QueryMonthRecord(sIotId, date.toString(QStringLiteral("yyyyMM")), bCloud);
    emit sig_PlayVod(sIotId, date, bCloud);
    LOG(INFO) << (bCloud ? "Cloud" : "SD") << " playback sIotId:" << sIotId
              << " date:" << date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps m_sIotId and m_bOnePane, unlike ResetSplit, which returns both to their starting values.
void UI_SplitPlayback::ClearPlayback() {
    emit sig_UpdateBtnStates(QString());
    m_pPane0->ClearPlaybackCache();
    m_pPane1->ClearPlaybackCache();
    m_pPane1->hide();
}

void UI_SplitPlayback::ResetSplit() {
    m_sIotId.clear();
    m_pPane0->ClearPlaybackCache();
    m_pPane1->ClearPlaybackCache();
    m_pPane0->show();
    m_pPane1->hide();
    m_bOnePane = true;
}

void UI_SplitPlayback::SetAutoPause(bool bAutoPause) {
    m_pPane0->SetAutoPause(bAutoPause);
    m_pPane1->SetAutoPause(bAutoPause);
}

void UI_SplitPlayback::SetVodPause(bool bPause) {
    m_pPane0->setPauseTime(bPause);
    m_pPane1->setPauseTime(bPause);
}

void UI_SplitPlayback::SetOverRange(bool bOver) {
    m_pPane0->SetOverRange(bOver);
    m_pPane1->SetOverRange(bOver);
}

void UI_SplitPlayback::ShowRecordTime(bool bShow) {
    m_pPane0->ShowRecordTime(bShow);
    m_pPane1->ShowRecordTime(bShow);
}

void UI_SplitPlayback::SetRemainConnNum(QString sIotId, int nRemainConnNum, qlonglong) {
    if (nRemainConnNum > 0) return;
    // isVisible is also false while a parent is hidden, so nothing reaches the panes when the page
    // is not shown.
    for (UI_Playback* pane : {m_pPane0, m_pPane1})
        if (pane->isVisible()) pane->SetRemainConn(sIotId);
}

void UI_SplitPlayback::SetUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime) {
    m_pPane0->setUpdateIotStatus(sIotId, nStatus, nTime);
    m_pPane1->setUpdateIotStatus(sIotId, nStatus, nTime);
}

void UI_SplitPlayback::SetVodEmpty(int nPlayId, QString) {
    if (nPlayId == 0) {
        m_pPane0->setVodEmpty();
    } else if (nPlayId == 1) {
        m_pPane1->setVodEmpty();
        // m_bOnePane is left alone, so in a two-pane layout a later double click can bring pane 1
        // back.
        m_pPane1->hide();
    }
}

void UI_SplitPlayback::VodFirstFrameArrived(int nPlayId) {
    // Pane gives null for numbers other than 0 and 1, which are ignored here.
    if (UI_Playback* pane = Pane(nPlayId)) pane->VodFirstFrameArrived();
}

void UI_SplitPlayback::VodPlayCompletion(QString sIotId) {
    m_pPane0->VodPlayCompletion(sIotId);
    m_pPane1->VodPlayCompletion(sIotId);
}

void UI_SplitPlayback::SetVodPlayError(int nPlayId, int code, int subCode, QString message) {
    if (nPlayId == 0) {
        m_pPane0->setVodPlayError(0, code, subCode, message);
        emit sig_UpdateBtnStates(QString());
    } else if (nPlayId == 1) {
        m_pPane1->setVodPlayError(0, code, subCode, message);
    }
}

void UI_SplitPlayback::SetVodPlayStatus(QString sIotId, int nPlayStatus) {
    m_pPane0->SetVodPlayStatus(sIotId, nPlayStatus);
    m_pPane1->SetVodPlayStatus(sIotId, nPlayStatus);
}

void UI_SplitPlayback::OnDoubleClicked(int index, bool bOneWid) {
    // With one pane in use, a double click with bOneWid false would otherwise bring up the unused
    // pane 1.
    if (m_bOnePane) return;
    LOG(INFO) << "INDEX:" << index << " forward:" << bOneWid;
    UI_Playback* other = index == 0 ? m_pPane1 : m_pPane0;
    other->setHidden(bOneWid);
}

void UI_SplitPlayback::OnRefresh() {
    // With direct connections the receivers finish first, so the tips are hidden after whatever
    // they do.
    emit sig_Refresh();
    m_pPane0->SetFlowTipsHidden(true);
    m_pPane1->SetFlowTipsHidden(true);
}
