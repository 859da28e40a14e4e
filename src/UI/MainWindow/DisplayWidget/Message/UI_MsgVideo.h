#pragma once

#include <QString>

#include "Common/EventMsgModel.h"
#include "Common/IotModel.h"
#include "UI/Common/UI_MoveWidget.h"

class QLabel;
class QPushButton;
class UI_MsgPlayback;
class UI_PushButton;
class UI_VodEmpty;
class UrlImageWidget;

// Detail dialog of one alarm message: its picture, text and time, and its clip from the storage card or
// the cloud. It calls no business object: play, pause, mute and stop leave as signals and the player's
// reports come back through the forwarding operations.
class UI_MsgVideo : public UI_MoveWidget {
    Q_OBJECT
public:
    static constexpr int kPlayerId = 0;
    static constexpr int kMuteOn = 68;   // sound off
    static constexpr int kMuteOff = 69;  // sound on
    static constexpr int kPlay = 70;
    static constexpr int kPause = 71;

    explicit UI_MsgVideo(QWidget* parent = nullptr);
    ~UI_MsgVideo() override;

    // Shows the message's picture and texts; no clip starts until play is pressed.
    void ShowMsg(QString sIotId, EventMsg_t msg);
    // What the close button does: stops and mutes the clip, gives the view back and hides the dialog.
    void CloseMsg();
    void SetPlayStatus(QString sIotId, int status);
    void MsgVodCompletion();
    void MsgVodEmpty(int nPlayId, QString sIotId);
    void MsgVodFirstFrameArrived();
    void MsgVodPlayError();

    // Inspection.
    UrlImageWidget* Picture() const { return event_img; }
    UI_MsgPlayback* Pane() const { return widget; }
    UI_VodEmpty* VodEmptyDialog() const { return m_VodEmpty; }
    int PlayStatus() const { return m_nPlayStatus; }
    bool IsMute() const { return m_bMute; }
    bool IsPause() const { return m_bPause; }
    bool CardAllowed() const { return m_bCardAllowed; }
    bool CloudAllowed() const { return m_bCloudAllowed; }

signals:
    void sig_MsgPlayVod(QString sIotId, QDate date, bool bCloud, QString eventTimeUTC0);
    void sig_MsgVodMute(int nPlayId, bool bMute);
    void sig_MsgVodPause(int nPlayId, bool bPause);
    void sig_MsgVodStop(int nPlayId);

private:
    void BuildForm();
    void InitConnect();
    void OnPlayClicked();
    void OnMuteClicked();
    void OnVodEmptyTips();
    void PlayMsgVideo();
    bool judgeCloud();
    bool judgeSD();
    void StartClip(bool bCloud);
    void ShowCloudRefusal();
    void ShowCardRefusal();
    void ShowCardStatus(int status);
    void ShowPane();
    void SetPlayButton(bool pause);

    // Form.
    QLabel* label_Title_2 = nullptr;
    QPushButton* pushButton_close_2 = nullptr;
    UrlImageWidget* event_img = nullptr;
    UI_MsgPlayback* widget = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_4 = nullptr;
    UI_PushButton* btn_mute = nullptr;
    UI_PushButton* btn_play = nullptr;

    QString m_sIotId;
    EventMsg_t m_msg;
    bool m_bMute = true;
    int m_nPlayStatus = 0;
    bool m_bPause = true;
    UI_VodEmpty* m_VodEmpty = nullptr;
    bool m_bCardAllowed = true;
    bool m_bCloudAllowed = true;
};
