#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <mutex>

#include "Common/EventMsgModel.h"

class CalendarV2;
class QComboBox;
class QGridLayout;
class QPushButton;
class QResizeEvent;
class QTimer;
class UI_DeleteMsgWidget;
class UI_MsgTips;
class UI_MsgVideo;
class UI_MsgView;
class UI_PageWidget;
class UI_PushButton;

// The message page of the main window (page 2): one device's alarm messages of one day, fifteen tiles a
// page in 3 rows of 5, filtered to all, read or unread. It reads the lists from EventMsgModel and talks
// to the business objects only through its signals, which the main window relays.
class UI_MsgStackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTilesPerPage = 15;
    static constexpr int kColumns = 5;
    static constexpr int kRows = 3;
    static constexpr int kChooseAll = 64;
    static constexpr int kCancelAll = 65;
    static constexpr int kRefreshBlockMs = 500;

    explicit UI_MsgStackWidget(QWidget* parent = nullptr);
    ~UI_MsgStackWidget() override;

    // Forgets the device: controls hidden, tiles gone, "choose a device" shown, pager at 1; an open detail
    // dialog is closed.
    void ResetMsgPage();
    // On switching to the page: page 1 of the current device and day from the store.
    void RefreshMsgList();
    // Asks for the device's messages of the day shown; the device is taken when they arrive.
    void QueryEventMsg(QString sIotId);
    // The day's messages of the device are in the store: shows the controls and page 1.
    void SetMsgIot(QString sIotId);

    // Results of the message-clip player, for the message video dialog.
    void MsgVodPlayStatus(QString sIotId, int nPlayStatus);
    void MsgVodEmpty(int nPlayId, QString sIotId);
    void MsgVodPlayError();
    void MsgVodFirstFrameArrived();
    void MsgVodCompletion();

    // Fills the grid with the page's tiles (clamped to the pages there are).
    void ChangePage(int page);

    QString CurrentIot() const { return m_sIotId; }
    // The day on the date button.
    QDate CurrentDate() const;
    // The device-and-day key of the list on screen.
    QString DayKey() const;
    // The event-type text of the tiles' titles; empty for a type outside the table.
    static QString EventTypeText(int eventType);

    // Inspection.
    const QList<UI_MsgView*>& tiles() const { return m_list; }
    UI_DeleteMsgWidget* deleteConfirmation() const { return m_deleteMsg; }
    CalendarV2* calendar() const { return m_CalendarV2; }
    UI_MsgTips* emptyTips() const { return m_tips; }
    UI_MsgVideo* msgVideo() const { return m_msgVideo; }
    UI_PageWidget* pager() const { return widget_Page; }
    QTimer* refreshTimer() const { return m_freshTimer; }
    int ShowType() const { return m_showType; }

signals:
    void sig_QueryEventMsg(QString sIotId, QDate date);
    void sig_ReadMsg(QString sIotId, QString sEventId);
    void sig_DeleteMsg(QString sIotId, QString sEventId);
    void sig_MsgPlayVod(QString sIotId, QDate date, bool bCloud, QString sDevTime);
    void sig_MsgVodMute(int nPlayId, bool bMute);
    void sig_MsgVodPause(int nPlayId, bool bPause);
    void sig_MsgVodStop(int nPlayId);

public slots:
    void slot_ChooseAll();
    void slot_CheckState();
    void slot_ReadMsg();
    void slot_DeleteMsg();
    void slot_MsgPlayVod(QString sIotId, QDate date, bool bCloud, QString sDevTime);
    void slot_ConfirmDeleteMsg();
    void slot_ChangeShowMsgType();
    void slot_ShowCalender();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void InitializeUI();
    void InitConnect();
    void SetControlsVisible(bool visible);
    // Fills a new tile (fresh), or brings a tile on screen up to date without touching its tick.
    void SetMsgView(UI_MsgView* tile, const EventMsg_t& msg, bool fresh);
    void LayoutMsgViews();
    void ClearTileGrid();
    void PlaceTips();
    void ShowTips(int style);
    void OnDateChosen(const QDate& date);
    void OnRefreshClicked();
    void OnTileClicked(const EventMsg_t& msg);
    void SetChooseAllState(int state);

    // Form.
    QPushButton* pushButton_DateEdit = nullptr;
    QPushButton* pushButton_Fresh = nullptr;
    QComboBox* comboBox_Type = nullptr;
    UI_PushButton* pushButton_ChooseAll = nullptr;
    QPushButton* pushButton_Read = nullptr;
    QPushButton* pushButton_Delete = nullptr;
    QWidget* widget_SplitMsg = nullptr;
    UI_PageWidget* widget_Page = nullptr;

    QString m_sIotId;
    QList<UI_MsgView*> m_list;
    // The day key and page number of the tiles on screen (empty key: none).
    QString m_shownKey;
    int m_shownPage = 0;
    int m_showType = 0;
    // (day key, event id) of the messages waiting for the delete confirmation.
    QVector<QPair<QString, QString>> m_deleteList;
    QGridLayout* m_tileGrid = nullptr;
    std::mutex m_pageMutex;
    UI_DeleteMsgWidget* m_deleteMsg = nullptr;
    CalendarV2* m_CalendarV2 = nullptr;
    UI_MsgTips* m_tips = nullptr;
    UI_MsgVideo* m_msgVideo = nullptr;
    QTimer* m_freshTimer = nullptr;
};
