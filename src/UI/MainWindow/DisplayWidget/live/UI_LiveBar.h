#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include "Common/SharedTypes.h"

class QGridLayout;
class QLabel;
class QPaintEvent;
class QTimer;
class UI_LiveResolution;
class UI_OneKeyAlarm;
class UI_PushButton;

// The control strip under the live grid. The left group acts on the device of the focused pane (snapshot,
// recording, intercom, sound, PTZ panel, lens mask, one-key alarm, stream quality); the right group picks
// the split count, stops the focused pane and switches full screen. Every request leaves as a signal; the
// results come back through the setters. A button's icon state tells what it shows and what a click means.
class UI_LiveBar : public QWidget {
    Q_OBJECT
public:
    explicit UI_LiveBar(QWidget* parent = nullptr);
    ~UI_LiveBar() override;

    // Sets the buttons up for a device; bClear or an empty id clears the bar (the served id is kept).
    void SetIot(QString sIotId, bool bClear);
    // Ends a running recording of the served device (sig_Record(id, false)); nothing when none runs.
    void InterruptRecord();
    // The device the bar serves.
    QString IotId() const { return m_sIotId; }
    // Ends a running intercom of the served device (sig_InterCom(id)); nothing when none runs.
    void InterruptIntercom();

    // Split buttons: the 6-pane button selected, the others plain.
    void ResetSplitButtons();
    // The split button of count selected, every other plain (a count of no button leaves all plain).
    void SetSplitButtons(int count);
    // Same as SetSplitButtons, under the name the live page uses when it restores a layout.
    void ContinuePlayBtn(int count);

    // Full-screen button look: true "leave full screen", false "full screen"; emits nothing.
    void SetFullScreenState(bool bFull);
    // PTZ button look: true the panel is closed (state 13), false it is open (state 14); emits nothing.
    void SetPTZButton(bool bClosed);
    // Same as SetPTZButton.
    void SetPTZState(bool bClosed);

    // Intercom state 1 on, 0 off; other values change nothing.
    void SetInterComStatus(QString sIotId, int nStatus);
    void SetInterComError(QString sIotId, int errorCode, QString sErrorMsg);
    void SetMuteStatus(QString sIotId, bool bMute);
    // The names the live page forwards its results under; same effects as the Set... operations above.
    void LiveInterComStatus(QString sIotId, int nStatus);
    void LiveInterComError(QString sIotId, int errorCode, QString sErrorMsg);
    void LiveMuteStatus(QString sIotId, bool bMute);
    // Stream quality of the served device: 0 high definition, 1 standard definition.
    void setLiveStreamTypeStatus(QString sIotId, int nStreamType);
    // Property changes need nothing of the bar.
    void IotPropertiesChanged(QString sIotId);

    // The eight left buttons and the stop button enabled or not; PTZ, eye, alarm and microphone shown or not.
    void SetBarEnabled(bool on);

    // Model tests: whether a device type offers the intercom button (A) and the lens-mask button (B).
    static bool CapabilityTestA(const QString& deviceType);
    static bool CapabilityTestB(const QString& deviceType);

signals:
    void sig_Photo(QString sIotId);
    void sig_Record(QString sIotId, bool bstart);
    void sig_InterCom(QString sIotId);
    void sig_SoundOff(QString sIotId);
    void sig_ShowPTZ(bool bShow, QString sIotId);
    void sig_OneClickMasking(QString sIotId);
    void sig_OneKeyAlarm(QString sIotId, int op);
    void sig_ChangeResolution(ResolutionType type);
    void sig_ChangeDisplay(int count);
    void sig_LiveStopPlay();
    void sig_FullScreen(bool bFull);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TestLiveBar;

    void BuildForm();
    UI_PushButton* MakeButton(const char* name);
    void SetButton(UI_PushButton* button, int state, const QString& tooltip);

    void OnPhoto();
    void OnRecord();
    void OnMicrophone();
    void OnSoundOff();
    void OnPTZ();
    void OnEye();
    void OnAlarm();
    void OnAlarmConfirmed();
    void OnAlarmTick();
    // Alarm count cleared, alarm timer stopped, alarm button back to state 17.
    void ResetAlarm();
    void OnResolution();
    void OnResolutionChosen(ResolutionType type);
    void OnSplit(int count);
    void OnCloseDisplay();
    void OnFullScreen();
    void UnblockEye();

    QPixmap m_pixBackground;
    // m_pixBackground scaled to m_scaledFor, redone when the bar's size changes.
    QPixmap m_pixScaled;
    QSize m_scaledFor;

    // Form.
    QGridLayout* gridLayout = nullptr;
    UI_PushButton* pushButton_Photo = nullptr;
    UI_PushButton* pushButton_Record = nullptr;
    UI_PushButton* pushButton_Microphone = nullptr;
    UI_PushButton* pushButton_SoundOff = nullptr;
    UI_PushButton* pushButton_PTZ = nullptr;
    UI_PushButton* pushButton_eye = nullptr;
    UI_PushButton* pushButton_alarm = nullptr;
    UI_PushButton* pushButton_Resolution = nullptr;
    QLabel* label_line1 = nullptr;
    UI_PushButton* pushButton_DSP[9] = {};
    QLabel* label_line2 = nullptr;
    UI_PushButton* pushButton_CloseDisplay = nullptr;
    UI_PushButton* pushButton_FullScreen = nullptr;

    QString m_sIotId;
    UI_LiveResolution* m_pLiveResolution = nullptr;
    UI_OneKeyAlarm* m_pOneKeyAlarm = nullptr;
    QTimer* m_pAlarmTimer = nullptr;
    int m_nAlarmCount = 0;
    // Single shot that lets the eye button take clicks again 2000 ms after the last accepted one.
    QTimer* m_pEyeTimer = nullptr;
};
