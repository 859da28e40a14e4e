#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class UI_ProgressCircle;

// The reboot progress dialog: counts seconds, polls the device's reboot status in the device model
// while it waits and gives up after 120 s. It cannot be closed by the user.
class UI_RebootProgressWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeOutTicks = 120;

    explicit UI_RebootProgressWidget(QWidget* parent = nullptr);
    ~UI_RebootProgressWidget() override;

    // Starts a run for the device (a running one is replaced) and shows the dialog.
    void StartReboot(QString sIotId);
    // The device layer's answer to the reboot command: a refusal ends the run with the failure text.
    void RebootResult(QString sIotId, bool bSuccess);

    bool IsRunning() const { return m_timer.isActive(); }
    int Ticks() const { return m_nCount; }
    QString IotId() const { return m_sIotId; }
    QString TipText() const;
    QTimer* hideTimer() { return &m_hideTimer; }
    QTimer* tickTimer() { return &m_timer; }
    int Percent() const;

signals:
    void sig_ReqIotPro(QString sIotId);

public slots:
    // One tick of the run.
    void UpdateProgress();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Stops the run, shows tip and value and hides the dialog after delayMs.
    void Finish(const QString& tip, int value, int delayMs);

    QLabel* TipLabel = nullptr;
    UI_ProgressCircle* ProgressCircleWidget = nullptr;
    QTimer m_timer;
    QTimer m_hideTimer;
    int m_nCount = 0;
    QString m_sIotId;
};
