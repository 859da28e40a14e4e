#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

// Notice over a playback pane: loading, long-viewing or 4G pause, video ended, nothing at the sought time.
// The owner sets the style and shows or hides it.
class UI_FlowTips : public QWidget {
    Q_OBJECT
public:
    enum Style { _FlowLoading = 0, _FlowVodPause = 1, _FlowVod4GPause = 2, _FlowVodEnd = 3, _FlowSeekOverRange = 4 };

    explicit UI_FlowTips(QWidget* parent = nullptr);
    ~UI_FlowTips() override;

    // Sets the page and texts of a style; other values change nothing. Does not show the widget.
    void SetUserStyle(int style);
    int GetUserStyle() const { return m_nUserStyle; }

signals:
    void sig_ContinuePlay();
    void sig_RefreshVod();

private:
    void OnContinueClicked();

    int m_nUserStyle = 0;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pLoading = nullptr;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pPause = nullptr;
    QPushButton* m_pContinue = nullptr;
};

// Dialog explaining why no video may be found: storage card, cloud or recorder hard disk.
class UI_VodEmpty : public QWidget {
    Q_OBJECT
public:
    enum Style { _SDEmpty = 0, _CloudEmpty = 1, _HDDEmpty = 2 };

    explicit UI_VodEmpty(QWidget* parent = nullptr);
    ~UI_VodEmpty() override;

    // Sets the text of a style; other values leave it.
    void SetEmptyStyle(int style);

private:
    QLabel* m_pText = nullptr;
};
