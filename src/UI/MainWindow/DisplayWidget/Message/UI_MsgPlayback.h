#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;
class QResizeEvent;
class UI_FlowTips;
class UI_PlaybackTips;

// Video pane of the message video dialog: holds the message render view while a clip plays, a loading
// notice until the first picture and the state overlay that tells why nothing plays.
class UI_MsgPlayback : public QWidget {
    Q_OBJECT
public:
    explicit UI_MsgPlayback(QWidget* parent = nullptr);
    ~UI_MsgPlayback() override;

    // Attaches a fresh message render view for the device's clip and shows the loading notice.
    void SetIot(QString sIotId);
    // Detaches the render view (the view manager keeps it) and hides the loading notice.
    void StopView();
    void VodCompletion();
    void VodEmpty();
    void FirstFrameArrived();
    void PlayError();
    void SetCloudStatusStyle(int status);
    void SetCardStatusStyle(int status);
    void SetNotSupportStyle();
    void SetOfflineStyle(QString time);

    // Inspection.
    QString LastIotId() const { return m_sLastIotId; }
    UI_PlaybackTips* Tips() const { return m_pTips; }
    UI_FlowTips* FlowTips() const { return m_FlowTips; }
    // Style last given to the overlay; UI_PlaybackTips::kOfflineStyle for the offline page.
    int TipsStyle() const { return m_nTipsStyle; }

signals:
    void sig_Refresh();
    void sig_VodEmptyTips();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowTips(int style);
    void PlaceFlowTips();

    QString m_sLastIotId;
    QGridLayout* m_GLayout = nullptr;
    UI_PlaybackTips* m_pTips = nullptr;
    UI_FlowTips* m_FlowTips = nullptr;
    int m_nIndex = 0;
    int m_nTipsStyle = 0;
};
