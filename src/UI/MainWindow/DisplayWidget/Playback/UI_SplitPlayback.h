#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class UI_Playback;

// Video area of the playback page: pane 0 for an ordinary device, panes 0 and 1 side by side for a
// dual-player device. Decides whether a device's recordings can be played and forwards the rest.
class UI_SplitPlayback : public QWidget {
    Q_OBJECT
public:
    explicit UI_SplitPlayback(QWidget* parent = nullptr);
    ~UI_SplitPlayback() override;

    void setIot(QString sIotId, QDate date, bool bCloud);
    void ClearPlayback();
    void ResetSplit();
    void SetAutoPause(bool bAutoPause);
    void SetVodPause(bool bPause);
    void SetOverRange(bool bOver);
    void ShowRecordTime(bool bShow);
    void SetRemainConnNum(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void SetUpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void SetVodEmpty(int nPlayId, QString sIotId);
    void VodFirstFrameArrived(int nPlayId);
    void VodPlayCompletion(QString sIotId);
    void SetVodPlayError(int nPlayId, int code, int subCode, QString message);
    void SetVodPlayStatus(QString sIotId, int nPlayStatus);

    UI_Playback* Pane(int index) const { return index == 0 ? m_pPane0 : index == 1 ? m_pPane1 : nullptr; }
    QString IotId() const { return m_sIotId; }
    bool IsOnePane() const { return m_bOnePane; }

signals:
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);
    void sig_PlayVod(QString sIotId, QDate date, bool bCloud);
    void sig_UpdateBtnStates(QString sIotId);
    void sig_VodPause(bool bPause);
    void sig_StopPlay(int index);
    void sig_VodEmptyTips();
    void sig_Refresh();

private:
    void InitConnect();
    // Whether the device can be played from the source; a refusal is shown on pane 0.
    bool Accepts(const QString& sIotId, bool bCloud);
    // Puts the devices of the pane list into one or two panes; false for a list of the wrong size.
    bool SelectPanes(const QStringList& list);
    void RequestPlayback(const QString& sIotId, const QDate& date, bool bCloud);
    void OnDoubleClicked(int index, bool bOneWid);
    void OnRefresh();

    UI_Playback* m_pPane0 = nullptr;
    UI_Playback* m_pPane1 = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QString m_sIotId;
    bool m_bOnePane = true;
};
