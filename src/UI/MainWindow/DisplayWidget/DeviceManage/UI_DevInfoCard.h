#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class UI_PushButton;
class UI_RebootPopupWindow;

// One card of the device-management page: state icon, name, model type, online badge, four information
// rows and the reboot button of one device, read from the device model at SetIot.
class UI_DevInfoCard : public QWidget {
    Q_OBJECT
public:
    explicit UI_DevInfoCard(QWidget* parent = nullptr);
    ~UI_DevInfoCard() override;

    // Fills the card for the device; an empty id hides the card.
    void SetIot(QString sIotId);
    // Shows the empty look.
    void SetEmpty();
    // 0 camera online, 1 camera offline, 2 recorder online, 3 recorder offline; other values do nothing.
    void SetDevState(int state);

    QString IotId() const { return m_sIotId; }
    UI_RebootPopupWindow* rebootPopup() const { return m_pRebootPopup; }

    // "<days>Day<hours>Hour<minutes>Minute" with the translated units.
    static QString UptimeText(qint64 runTime);

signals:
    void sig_RebootDevice(QString iotId);

public slots:
    void slot_ShowRebootPopupWindows();
    void slot_HandlePupupWindowButtonEvent(int type);

private:
    QStackedWidget* stackedWidget = nullptr;
    QLabel* DevStateIconLabel = nullptr;
    QLabel* DevNameLabel = nullptr;
    QLabel* DevTypeLabel = nullptr;
    QLabel* DevStateLabel = nullptr;
    QLabel* UuidLabel = nullptr;
    QLabel* IpaddrLabel = nullptr;
    QLabel* MacLabel = nullptr;
    QLabel* RunningTimeLabel = nullptr;
    UI_PushButton* RebootButton = nullptr;
    UI_RebootPopupWindow* m_pRebootPopup = nullptr;
    QString m_sIotId;
};
