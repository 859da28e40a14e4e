/*
 * Turns pad and arrow-key input into start and stop signals for the current device. The
 * constructor builds the form first, then styles and connects it, since the later steps
 * dereference the widgets. Two kinds of hold exist side by side: a pad button keeps the repeat
 * timer running, an arrow key sets m_bKeyHeld, and IsMoving joins them. Both end in StopPTZ, which
 * sends the stop with the current m_sIotId, so a change of device has to stop the old move before
 * that id is overwritten. m_nSpeed goes along with each start and stop.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_PTZ.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "Common/IconPaths.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "UI/Common/TitleRow.h"

namespace {

const QString kFontFamily = QStringLiteral("微软雅黑");
// The press itself sends the first start, so this is also the delay before the first repeat.
constexpr int kRepeatMs = 1000;

// For the log only; a value outside the four directions reads as PTZ_STOP.
const char* ActionName(int action) {
    switch (action) {
        case UI_PTZ::PTZ_LEFT:
            return "PTZ_LEFT";
        case UI_PTZ::PTZ_RIGHT:
            return "PTZ_RIGHT";
        case UI_PTZ::PTZ_UP:
            return "PTZ_UP";
        case UI_PTZ::PTZ_DOWN:
            return "PTZ_DOWN";
        default:
            return "PTZ_STOP";
    }
}

// The arrow key of a direction, -1 for any other key.
int ActionOfKey(int key) {
    // PTZ_STOP doubles as "not an arrow key". It is -1 and the directions are 0 to 3, so the two
    // cannot be confused.
    switch (key) {
        case Qt::Key_Left:
            return UI_PTZ::PTZ_LEFT;
        case Qt::Key_Right:
            return UI_PTZ::PTZ_RIGHT;
        case Qt::Key_Up:
            return UI_PTZ::PTZ_UP;
        case Qt::Key_Down:
            return UI_PTZ::PTZ_DOWN;
        default:
            return UI_PTZ::PTZ_STOP;
    }
}

// Expects a key that ActionOfKey has already accepted: with the other three arrows handled, the
// default can stand for Key_Down.
const char* KeyName(int key) {
    switch (key) {
        case Qt::Key_Left:
            return "Key_Left";
        case Qt::Key_Right:
            return "Key_Right";
        case Qt::Key_Up:
            return "Key_Up";
        default:
            return "Key_Down";
    }
}

}  // namespace

UI_PTZ::UI_PTZ(QWidget* parent) : QWidget(parent) {
    BuildForm();

    label_Title->setText(QObject::tr("PTZ Title"));
    label_Reset->setText(QObject::tr("PTZ Default"));
    label_Speed->setText(QObject::tr("PTZ Speed"));
    pushButton_Reset->setText(QObject::tr("PTZ Reset"));

    label_Title->setStyleSheet(PTZ_TITLE_STYLE);
    label_Reset->setStyleSheet(PTZ_LABEL_STYLE);
    label_Speed->setStyleSheet(PTZ_LABEL_STYLE);
    pushButton_Reset->setStyleSheet(PTZ_RESET_STYLE);
    label_line3->setStyleSheet(PTZ_LINE_STYLE);
    // Starts with the idle picture, the same one StopPTZ returns to.
    SetPadImage(PTZ_STOP);
    for (QPushButton* b : {pushBtn_Up, pushBtn_Left, pushBtn_Right, pushBtn_Down}) {
        b->setStyleSheet(PTZ_ARROW_STYLE);
        // A plain QWidget paints a style sheet background only with this attribute, which is why
        // the pad and the panel get it below.
        b->setAttribute(Qt::WA_StyledBackground);
    }
    widget_Speed->setStyleSheet(PTZ_SPEED_AREA_STYLE);
    widget_PTZ->setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_StyledBackground);
    // Marks a button from the start, before SetIot loads the speed of a real device.
    SetSpeed(PTZ_SPEED_HIGH);

    // Not started here: DirectionPressed starts it and StopPTZ stops it, so an active timer means
    // that a pad button is held.
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("ptzRepeatTimer"));
    connect(m_pTimer, &QTimer::timeout, this, &UI_PTZ::onTimePtzMove);

    // Indexed by the PTZAction value, so the order must stay left 0, right 1, up 2, down 3. With
    // pads[2] as the Up button, action 2 sends PTZ_UP; a changed enum or array order would turn
    // the camera the wrong way.
    const QPushButton* pads[4] = {pushBtn_Left, pushBtn_Right, pushBtn_Up, pushBtn_Down};
    for (int action = PTZ_LEFT; action <= PTZ_DOWN; ++action) {
        // The action is captured by value, because the loop variable is gone by the time a button
        // is pressed.
        connect(pads[action], &QPushButton::pressed, this, [this, action] { DirectionPressed(action); });
        connect(pads[action], &QPushButton::released, this, [this, action] { DirectionReleased(action); });
    }
    connect(pushButton_High, &QPushButton::clicked, this, [this] { SpeedClicked(PTZ_SPEED_HIGH); });
    connect(pushButton_Mid, &QPushButton::clicked, this, [this] { SpeedClicked(PTZ_SPEED_MID); });
    connect(pushButton_Low, &QPushButton::clicked, this, [this] { SpeedClicked(PTZ_SPEED_LOW); });
    // Reads m_sIotId at the click, so the reset goes to the device that is current then.
    connect(pushButton_Reset, &QPushButton::clicked, this, [this] { emit sig_PTZCalibrate(m_sIotId); });
    connect(pushButton_close, &QPushButton::clicked, this, [this] { emit sig_ClosePTZ(); });

    // Arrow keys arrive only while the panel has the keyboard focus. The pad, reset and speed
    // buttons refuse focus for the same reason: a click on one of them must not take the keys
    // away.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

UI_PTZ::~UI_PTZ() {
    m_pTimer->stop();
    // The timer is also a child of the panel; deleting it here removes it from the child list, so
    // QObject does not delete it a second time.
    delete m_pTimer;
}

// Creates each widget the other methods use, so it has to run before any of them. Rows appear from
// top to bottom in the order in which they are added to the column.
void UI_PTZ::BuildForm() {
    setObjectName(QStringLiteral("UI_PTZ"));
    resize(242, 440);
    setStyleSheet(QString());

    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    // Title row and its line.
    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName(QStringLiteral("horizontalLayout_Title"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(12, 6, 6, 0);
    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setFixedHeight(20);
    label_Title->setFont(QFont(kFontFamily));
    titleRow->addWidget(label_Title);
    // The expanding spacer takes the free width and pushes the close button to the right edge.
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close = MakeCloseButton(this, QStringLiteral("pushButton_close"));
    titleRow->addWidget(pushButton_close);
    column->addLayout(titleRow);
    column->addSpacing(9);
    label_line3 = new QLabel(this);
    label_line3->setObjectName(QStringLiteral("label_line3"));
    label_line3->setMaximumHeight(1);
    column->addWidget(label_line3);

    // Direction pad.
    column->addSpacing(15);
    auto* padRow = new QHBoxLayout();
    padRow->setObjectName(QStringLiteral("horizontalLayout_PTZ"));
    padRow->setSpacing(0);
    padRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    widget_PTZ = new QWidget(this);
    widget_PTZ->setObjectName(QStringLiteral("widget_PTZ"));
    widget_PTZ->setFixedSize(123, 123);
    auto* pad = new QGridLayout(widget_PTZ);
    pad->setObjectName(QStringLiteral("gridLayout_PTZ"));
    pad->setSpacing(0);
    pad->setContentsMargins(2, 2, 2, 2);
    // The buttons are children of widget_PTZ and not of the panel, so they lie on top of the pad
    // picture that SetPadImage sets on it.
    const auto arrow = [this](const char* name) {
        auto* b = new QPushButton(widget_PTZ);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(41, 41);
        QFont f = b->font();
        f.setPointSize(12);
        b->setFont(f);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // Makes a new spacer for each cell, because the grid takes ownership of every item added to it
    // and would delete a shared one more than once.
    const auto fixedSpacer = [] { return new QSpacerItem(41, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); };
    pushBtn_Up = arrow("pushBtn_Up");
    pushBtn_Left = arrow("pushBtn_Left");
    pushBtn_Right = arrow("pushBtn_Right");
    pushBtn_Down = arrow("pushBtn_Down");
    // The arrows form a cross in the 3 x 3 grid; spacers hold the four corners and the centre.
    pad->addItem(fixedSpacer(), 0, 0);
    pad->addWidget(pushBtn_Up, 0, 1);
    pad->addItem(fixedSpacer(), 0, 2);
    pad->addWidget(pushBtn_Left, 1, 0);
    pad->addItem(fixedSpacer(), 1, 1);
    pad->addWidget(pushBtn_Right, 1, 2);
    pad->addItem(fixedSpacer(), 2, 0);
    pad->addWidget(pushBtn_Down, 2, 1);
    pad->addItem(fixedSpacer(), 2, 2);
    padRow->addWidget(widget_PTZ);
    padRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(padRow);
    column->addSpacing(15);

    // Reset and speed settings.
    QFont small(kFontFamily);
    small.setPointSize(9);
    auto* settingsRow = new QHBoxLayout();
    settingsRow->setObjectName(QStringLiteral("horizontalLayout_Settings"));
    settingsRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* settings = new QVBoxLayout();
    settings->setObjectName(QStringLiteral("verticalLayout_Settings"));
    label_Reset = new QLabel(this);
    label_Reset->setObjectName(QStringLiteral("label_Reset"));
    label_Reset->setFont(small);
    settings->addWidget(label_Reset);
    pushButton_Reset = new QPushButton(this);
    pushButton_Reset->setObjectName(QStringLiteral("pushButton_Reset"));
    pushButton_Reset->setFixedSize(144, 30);
    pushButton_Reset->setFont(small);
    pushButton_Reset->setIconSize(QSize(24, 24));
    pushButton_Reset->setCursor(Qt::PointingHandCursor);
    pushButton_Reset->setFocusPolicy(Qt::NoFocus);
    settings->addWidget(pushButton_Reset);
    label_Speed = new QLabel(this);
    label_Speed->setObjectName(QStringLiteral("label_Speed"));
    label_Speed->setFont(small);
    settings->addWidget(label_Speed);
    widget_Speed = new QWidget(this);
    widget_Speed->setObjectName(QStringLiteral("widget_Speed"));
    // Fits the three speed buttons exactly: 3 * 46 + 2 * 4 margin = 146 wide and 24 + 2 * 4 = 32
    // high. A change of button size or margin needs a new size here.
    widget_Speed->setFixedSize(146, 32);
    auto* speeds = new QGridLayout(widget_Speed);
    speeds->setObjectName(QStringLiteral("gridLayout_Speed"));
    speeds->setSpacing(0);
    speeds->setContentsMargins(4, 4, 4, 4);
    QFont speedFont(kFontFamily);
    speedFont.setPointSize(12);
    // The font is captured by reference, which works because the lambda is used only inside this
    // method.
    const auto speedButton = [this, &speedFont](const char* name) {
        auto* b = new QPushButton(widget_Speed);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(46, 24);
        b->setFont(speedFont);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    pushButton_Low = speedButton("pushButton_Low");
    pushButton_Mid = speedButton("pushButton_Mid");
    pushButton_High = speedButton("pushButton_High");
    speeds->addWidget(pushButton_Low, 0, 0);
    speeds->addWidget(pushButton_Mid, 0, 1);
    speeds->addWidget(pushButton_High, 0, 2);
    settings->addWidget(widget_Speed);
    settingsRow->addLayout(settings);
    settingsRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(settingsRow);

    // Takes the spare height at the bottom, so the controls stay at the top when the panel grows.
    column->addItem(new QSpacerItem(20, 81, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Changes the picture alone and sends nothing. Any value that is not a direction, PTZ_STOP
// included, gives the idle pad.
void UI_PTZ::SetPadImage(int action) {
    switch (action) {
        case PTZ_LEFT:
            widget_PTZ->setStyleSheet(PTZ_PAD_LEFT_STYLE);
            break;
        case PTZ_RIGHT:
            widget_PTZ->setStyleSheet(PTZ_PAD_RIGHT_STYLE);
            break;
        case PTZ_UP:
            widget_PTZ->setStyleSheet(PTZ_PAD_UP_STYLE);
            break;
        case PTZ_DOWN:
            widget_PTZ->setStyleSheet(PTZ_PAD_DOWN_STYLE);
            break;
        default:
            widget_PTZ->setStyleSheet(PTZ_PAD_STYLE);
            break;
    }
}

void UI_PTZ::SetIot(QString sIotId) {
    // A move still running belongs to the previous device: stop it there before switching.
    if (sIotId != m_sIotId) StopHeldMove();

    m_sIotId = sIotId;
    SetPadImage(PTZ_STOP);
    // Without a device the method ends here: the controls are disabled but keep their visibility,
    // the speed stays as it was, and the panel does not ask for focus.
    if (sIotId.isEmpty()) {
        m_bPtzEnabled = false;
        for (QPushButton* b : {pushBtn_Up, pushBtn_Left, pushBtn_Right, pushBtn_Down, pushButton_Reset,
                               pushButton_Low, pushButton_Mid, pushButton_High}) {
            b->setEnabled(false);
        }
        return;
    }
    // Makes the arrow keys work at once for the new device, without a click on the panel.
    setFocus();

    IotModel& model = IotModel::instance();
    const Iot_Properties props = model.GetIotProperties(sIotId);
    const bool bPtz = props.SupportPTZ == 1;
    // Speed control counts only together with PTZ. With SupportPTZ 1 and PtzSpeedEnable 0 the
    // arrows and the reset work while the speed row is hidden.
    const bool bSpeed = bPtz && props.PtzSpeedEnable == 1;
    // Disabled buttons do not block the keyboard, so keyPressEvent checks this flag itself.
    m_bPtzEnabled = bPtz;
    LOG(INFO) << "sIotId:" << sIotId << " PTZ Enable: " << bPtz << " Speed Enable:" << bSpeed;

    for (QPushButton* b : {pushBtn_Up, pushBtn_Left, pushBtn_Right, pushBtn_Down, pushButton_Reset}) {
        b->setEnabled(bPtz);
    }
    for (QPushButton* b : {pushButton_Low, pushButton_Mid, pushButton_High}) {
        b->setEnabled(bSpeed);
        b->setVisible(bSpeed);
    }
    label_Speed->setVisible(bSpeed);
    widget_Speed->setVisible(bSpeed);

    // Must follow the loop above, which has just set the visibility of this button to bSpeed. It
    // can show the button only inside a shown widget_Speed: when speed control is off, the hidden
    // parent keeps it out of sight whatever is set here.
    pushButton_Low->setVisible(model.IsQX6(sIotId) || model.IsMcs(sIotId));
    // Takes over the speed the model holds for this device, so the next command does not carry the
    // speed of the previous one.
    SetSpeed(model.GetPtzSpeed(sIotId));
}

void UI_PTZ::PtzSpeedStatus(QString sIotId, int speed) {
    // A report that arrives while the panel is hidden is dropped; SetIot reads the speed from the
    // model again.
    if (isHidden()) return;
    if (sIotId == m_sIotId) {
        SetSpeed(speed);
    } else {
        LOG(INFO) << "Not same sIotId:" << sIotId << " m_sIotId:" << m_sIotId;
    }
}

void UI_PTZ::SetSpeed(int speed) {
    // Stored before the switch, so the next start, repeat or stop carries the new value even if it
    // matches no button.
    m_nSpeed = speed;
    switch (speed) {
        case PTZ_SPEED_HIGH:
            pushButton_High->setStyleSheet(PTZ_SPEED_HIGH_SELECTED_STYLE);
            pushButton_Mid->setStyleSheet(PTZ_SPEED_MID_STYLE);
            pushButton_Low->setStyleSheet(PTZ_SPEED_LOW_STYLE);
            break;
        case PTZ_SPEED_MID:
            pushButton_High->setStyleSheet(PTZ_SPEED_HIGH_STYLE);
            pushButton_Mid->setStyleSheet(PTZ_SPEED_MID_SELECTED_STYLE);
            pushButton_Low->setStyleSheet(PTZ_SPEED_LOW_STYLE);
            break;
        case PTZ_SPEED_LOW:
            pushButton_High->setStyleSheet(PTZ_SPEED_HIGH_STYLE);
            pushButton_Mid->setStyleSheet(PTZ_SPEED_MID_STYLE);
            pushButton_Low->setStyleSheet(PTZ_SPEED_LOW_SELECTED_STYLE);
            break;
        default:
            break;
    }
}

// Sends the stop without checking whether anything moves; StopHeldMove is the guarded form. It
// leaves m_bKeyHeld alone, so a caller that ends a key move has to clear that flag itself.
void UI_PTZ::StopPTZ() {
    SetPadImage(PTZ_STOP);
    emit sig_PTZControl(false, m_sIotId, PTZ_STOP, m_nSpeed);
    m_pTimer->stop();
}

// The timer stands for a held pad button and the flag for a held arrow key, because key moves do
// not use the timer.
bool UI_PTZ::IsMoving() const { return m_pTimer->isActive() || m_bKeyHeld; }

void UI_PTZ::StopHeldMove() {
    if (!IsMoving()) return;
    StopPTZ();
    // Cleared so that the later release of the key finds no move and sends no second stop.
    m_bKeyHeld = false;
}

// Reads the speed at each tick, so a speed changed during a hold goes out with the next repeat.
void UI_PTZ::onTimePtzMove() { emit sig_PTZControl(true, m_sIotId, m_nAction, m_nSpeed); }

void UI_PTZ::DirectionPressed(int action) {
    LOG(INFO) << "Action " << ActionName(action) << " pressed.";
    SetPadImage(action);
    m_nAction = action;
    // The first start goes out at once, the timer adds the rest. A button held for 2.5 s sends
    // starts at 0, 1000 and 2000 ms, then one stop on release.
    emit sig_PTZControl(true, m_sIotId, m_nAction, m_nSpeed);
    m_pTimer->start(kRepeatMs);
}

void UI_PTZ::DirectionReleased(int action) {
    LOG(INFO) << "Action " << ActionName(action) << " released.";
    // A move already stopped (another device was set, or a limit was reached) needs no second stop.
    if (!m_pTimer->isActive()) return;
    StopPTZ();
}

void UI_PTZ::SpeedClicked(int speed) {
    SetSpeed(speed);
    // Brings the keyboard back to the panel, so the arrow keys work right after a speed was
    // chosen.
    setFocus();
}

void UI_PTZ::keyPressEvent(QKeyEvent* event) {
    const int action = ActionOfKey(event->key());
    if (action == PTZ_STOP) {
        // The base class ignores the event, so Qt offers the key to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    LOG(INFO) << "keyPressEvent " << KeyName(event->key()) << ":" << event->key();
    // A held key repeats its press: only the first press of a device with PTZ sends a start.
    if (m_bKeyHeld || event->isAutoRepeat() || !m_bPtzEnabled) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Sent once per hold: a key move starts no timer and leaves m_nAction unchanged, unlike
    // DirectionPressed.
    emit sig_PTZControl(true, m_sIotId, action, m_nSpeed);
    SetPadImage(action);
    // Blocks further starts until the release or StopHeldMove clears it; a second arrow pressed
    // meanwhile does not change the direction.
    m_bKeyHeld = true;
    QWidget::keyPressEvent(event);
}

void UI_PTZ::keyReleaseEvent(QKeyEvent* event) {
    const int action = ActionOfKey(event->key());
    // Auto-repeat delivers a release before each repeated press; the key is still down then.
    if (action != PTZ_STOP && !event->isAutoRepeat()) {
        LOG(INFO) << "keyReleaseEvent " << KeyName(event->key()) << ":" << event->key();
        // Only a key press that started a move is stopped.
        if (m_bKeyHeld) StopPTZ();
        // Cleared after the stop, so the next press can start a new move.
        m_bKeyHeld = false;
    }
    QWidget::keyReleaseEvent(event);
}
