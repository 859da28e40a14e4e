#include "PageFullScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "Common/Log.h"
#include "UI/Common/UI_FullScreenTips.h"

namespace {

// Window, frameless and always on top: the page becomes a window of its own (264193).
const Qt::WindowFlags kFullScreenFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

}  // namespace

void PageFullScreen::Enter(QWidget* page, UI_FullScreenTips* tips) {
    m_saved = page->windowFlags();
    page->setWindowFlags(kFullScreenFlags);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        LOG(WARNING) << "No screen under the cursor, full screen on the primary screen.";
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) return;
    page->setGeometry(screen->geometry());
    // Only some platforms offer this; elsewhere it is null and full screen goes on without it.
    using SetBorderFn = void (*)(QWindow*, bool);
    if (QFunctionPointer fn = QGuiApplication::platformFunction("WindowsSetHasBorderInFullScreen")) {
        page->winId();
        reinterpret_cast<SetBorderFn>(fn)(page->windowHandle(), true);
    }
    page->showFullScreen();
    if (m_order == HintOrder::ShowThenCentre) tips->ShowTips();
    const QPoint p = page->pos();
    tips->move(p.x() + page->width() / 2 - tips->width() / 2, p.y() + page->height() / 2 - tips->height() / 2);
    if (m_order == HintOrder::CentreThenShow) tips->ShowTips();
}

void PageFullScreen::Leave(QWidget* page) {
    page->setWindowFlags(m_saved);
    page->showNormal();
}
