#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

// The pan-tilt-zoom panel at the side of the live page: a direction pad of four transparent buttons over
// a picture, a reset (calibration) button and the speed buttons. A held direction button starts the move,
// re-sends it every 1000 ms and stops it on release; the arrow keys start on press and stop on release.
class UI_PTZ : public QWidget {
    Q_OBJECT
public:
    // Directions of sig_PTZControl; -1 means stop.
    enum PTZAction { PTZ_STOP = -1, PTZ_LEFT = 0, PTZ_RIGHT = 1, PTZ_UP = 2, PTZ_DOWN = 3 };
    // Speeds sent with every command.
    enum PTZSpeed { PTZ_SPEED_HIGH = 0, PTZ_SPEED_MID = 1, PTZ_SPEED_LOW = 2 };

    explicit UI_PTZ(QWidget* parent = nullptr);
    ~UI_PTZ() override;

    // Points the panel at a device (empty: every control disabled). A move still held for another device
    // is stopped first.
    void SetIot(QString sIotId);
    // A speed the device reported; applied only while the panel is shown and for its own device.
    void PtzSpeedStatus(QString sIotId, int speed);
    // Stores the speed and marks its button (an unknown value is stored without changing a button).
    void SetSpeed(int speed);
    // Stops any movement: idle pad, stop command, repeat timer stopped.
    void StopPTZ();
    // Whether a direction button or an arrow key holds a move.
    bool IsMoving() const;
    // Stops a held move once (its release then sends nothing); without one nothing is sent.
    void StopHeldMove();

public slots:
    // Re-sends the start command of the held direction.
    void onTimePtzMove();

signals:
    void sig_PTZControl(bool bStart, QString sIotId, int actionType, int nSpeed);
    void sig_PTZCalibrate(QString sCurIotId);
    void sig_ClosePTZ();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class TestPTZ;

    void BuildForm();
    void DirectionPressed(int action);
    void DirectionReleased(int action);
    void SpeedClicked(int speed);
    void SetPadImage(int action);

    // Form.
    QLabel* label_Title = nullptr;
    QPushButton* pushButton_close = nullptr;
    QLabel* label_line3 = nullptr;
    QWidget* widget_PTZ = nullptr;
    QPushButton* pushBtn_Up = nullptr;
    QPushButton* pushBtn_Left = nullptr;
    QPushButton* pushBtn_Right = nullptr;
    QPushButton* pushBtn_Down = nullptr;
    QLabel* label_Reset = nullptr;
    QPushButton* pushButton_Reset = nullptr;
    QLabel* label_Speed = nullptr;
    QWidget* widget_Speed = nullptr;
    QPushButton* pushButton_Low = nullptr;
    QPushButton* pushButton_Mid = nullptr;
    QPushButton* pushButton_High = nullptr;

    QString m_sIotId;
    int m_nSpeed = PTZ_SPEED_HIGH;
    int m_nAction = PTZ_STOP;
    QTimer* m_pTimer = nullptr;
    bool m_bKeyHeld = false;
    bool m_bPtzEnabled = false;
};
