#pragma once

#include <Qt>

class QWidget;
class UI_FullScreenTips;

// Takes a page of the main window to full screen on the screen under the mouse cursor and back, keeping
// the page's own window flags in between.
class PageFullScreen {
public:
    // Whether the hint is shown before or after it is centred on the page.
    enum class HintOrder { CentreThenShow, ShowThenCentre };

    explicit PageFullScreen(HintOrder order = HintOrder::CentreThenShow) : m_order(order) {}

    // Saves the flags, makes the page a frameless top-level window on that screen and shows the hint
    // centred on it. Without any screen the page only gets the new flags.
    void Enter(QWidget* page, UI_FullScreenTips* tips);
    // Restores the saved flags and shows the page normally.
    void Leave(QWidget* page);

private:
    HintOrder m_order;
    Qt::WindowFlags m_saved;
};
