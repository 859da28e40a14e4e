#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "Common/DeviceTreeRecord.h"

class QGridLayout;
class QLayout;
class QMouseEvent;
class UI_Live;

// One entry of the remembered live layout: the pane shown at a position and the device it holds.
struct RememberPlayItem {
    int index = 0;    // pane index 0 to 63
    QString sIotId;   // device id; empty when the pane holds none
};

// The video area of the live page: 64 live panes, of which the current layout shows 1, 4, 6, 8, 9, 13, 16,
// 25 or 64. It keeps the focus, the order in which panes fill the layout, each position's stream quality
// and overlay style, places dropped and double-clicked devices, swaps panes dragged onto each other,
// enlarges a double-clicked pane, and saves the layout (split count and the device of every pane) after
// every change so that it can be restored at the next sign-in. It never calls the business layer.
class UI_SplitDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 64;
    static constexpr int kStartSplitCount = 6;

    explicit UI_SplitDisplay(QWidget* parent = nullptr);
    ~UI_SplitDisplay() override;

    // Places devices dropped from the device tree (only while the cursor is over the area).
    void DragList(QStringList list);
    // Plays one device in the focused pane (pane 0 when none is focused).
    void PlayIot(QString sIotId);
    // Restores the remembered layout for the devices of the tree.
    void ContinuePlay(QVector<DeviceTree_t> tree);
    // Stops every pane and returns to the start layout; nothing is saved.
    void ResetSplit();
    // Saves split count 6 and an empty list in the background.
    void ClearRememberPlay();
    // Stops the focused pane and forgets its device.
    void stopFocusPlay();
    // Pane index of the first focused pane in display order (0 when none).
    int GetFocusIndex();
    // Re-checks every pane against the device model.
    void UpdateDeviceList();
    // Every pane whose overlay holds a device retries it.
    void NetworkReconnected();
    void ChangeResolution(int type);
    void ShowRecordTime(bool bShow);
    void RequestFocusIotInfo();
    void LiveFirstFrameArrived(int nPlayId);
    void LivePlayError(int nPlayId, int code, int subCode, QString message);
    void SetVideoAutoPause(bool bAutoPause);
    void OneClickMaskingStatus(QString sIotId, int nOneClickMasking, qlonglong nTime);
    void RemainConnNumStatus(QString sIotId, int nRemainConnNum, qlonglong nTime);
    void UpdateIotStatus(QString sIotId, int nStatus, qlonglong nTime);
    void LivePlayStatus(QString sIotId, int nPlayStatus);

    // State, for the live page and its tests.
    int SplitCount() const { return m_nSplitCount; }
    // The pane of a pane index (null outside 0..63).
    UI_Live* Pane(int index) const;
    // The panes in display order: position k fills slot k of the layout.
    QList<UI_Live*> DisplayOrder() const { return m_listDisplay; }
    QVector<RememberPlayItem> RememberList() const { return m_vecRemember; }
    // The panes the current arrangement shows, in display order.
    QList<UI_Live*> ShownPanes() const;

public slots:
    // A split button of the live bar.
    void slot_ChangeDisplay(int count);
    // A pane was released outside itself: pos in that pane's coordinates.
    void slot_DragLive(QPoint pos, int index);

signals:
    void sig_FocusChange(QString sIotId, bool bPlayError);
    void sig_UpdateBtnState(QString sIotId);
    void sig_UpdateResolution(QString sIotId, int ResolutionType);
    void sig_LiveStartPlay(int nPlayNum, QString sIotId, int nStreamType);
    void sig_LiveStopPlay(int nPlayNum);
    void sig_AlreadyExistLive();
    void sig_PlayOverSplit();
    void sig_InterruptRecord();
    void sig_SelLiveView(QString sIotId);
    void sig_GetSingleIotInfo(QString sIotId);
    void sig_SendLiveFocusIot(QString sIotId);
    void sig_ContinuePlayBtn(int count);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ConnectPane(UI_Live* pane);
    void OnPaneFocusChange(QString sIotId, bool bPlayError, int index);
    void OnPaneDoubleClicked(int index, bool bForward);
    void OnSelIotSuccess(int index, QString sIotId);

    // Lays the display order out for the current split count.
    void Layout();
    // Takes every item out of the grid (panes hidden, nested layouts deleted) and makes a new grid.
    void EmptyGrid();
    static void TakeItems(QLayout* layout);
    void PlaceSquare(int columns);
    void PlaceBigLeft(int column);
    void PlaceThirteen();
    void ShowPane(int slot);
    // Smallest layout that holds n panes.
    static int LayoutFor(int needed);
    // Starts a background save of the split count and a snapshot of the remembered list.
    void Save();

    QList<UI_Live*> m_listDisplay;
    QList<UI_Live*> m_listHome;
    QVector<RememberPlayItem> m_vecRemember;
    QGridLayout* gridLayout = nullptr;
    int m_nSplitCount = kStartSplitCount;
    int m_nPaneCount = kPaneCount;
};
