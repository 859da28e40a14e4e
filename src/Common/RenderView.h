#pragma once

#include <QImage>
#include <QtGlobal>

class ILVLivePlayer;
class ILVVodPlayer;
class QWidget;

// What the play controls and the screens use of a render view, whichever way it draws. The play controls
// point the view at a player slot and ask for a repaint when a new frame waits; the view pulls the frame
// itself while it paints (GUI thread only). Screens place widget() in their layouts.
class RenderView {
public:
    // Frames outside these bounds, or with odd sizes, are skipped.
    static constexpr int kMinFrameSide = 2;
    static constexpr int kMaxFrameSide = 8192;

    virtual ~RenderView() = default;

    virtual QWidget* widget() = 0;

    // The address of a play control's player slot; the view follows whatever player the slot holds.
    virtual void setLivePlayer(ILVLivePlayer** player) = 0;
    virtual void setVodPlayer(ILVVodPlayer** player) = 0;

    // A new frame waits: pulls it at the next paint.
    virtual void updateFrame() = 0;
    virtual void clearFrameFlag() = 0;
    virtual bool framePending() const = 0;

    // Pulls one frame into the view's own copy; false when there is no source, player or valid frame.
    virtual bool getYuvFrame() = 0;

    virtual int frameWidth() const = 0;
    virtual int frameHeight() const = 0;
    virtual bool hasFrame() const = 0;
    // Counters of the pulls and of the paints that drew the picture, for diagnostics and tests.
    virtual quint64 pullCount() const = 0;
    // Time spent in successful pulls, from Acquire to Release.
    virtual quint64 pullNanos() const = 0;
    virtual quint64 drawCount() const = 0;

    // The view's picture as it is drawn now, at the widget's size.
    virtual QImage grabPicture() = 0;
};

// The widget of a view, or null.
inline QWidget* ViewWidget(RenderView* view) { return view ? view->widget() : nullptr; }
