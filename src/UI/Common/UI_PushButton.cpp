/*
 * Gives a push button its picture from an integer state. SetState records the number and asks
 * IconRowOf for the matching row of one constant table; a found row goes on to SetIcons, which
 * builds the QIcon and sets the icon size. The table is shared by all buttons and read-only, while
 * the state number is kept in each button. SetIcons can also be called directly for a picture
 * outside the table, and then leaves the state number as it was.
 */
#include "UI/Common/UI_PushButton.h"

#include <QHash>
#include <QIcon>
#include <algorithm>

namespace {

// These strings are built during static initialisation and joined into full paths when the table
// is first used, so lookups belong after program start, not in static initialisers of other source
// files.
const QString kPlay = QStringLiteral(":/img/icon/mainWindow/play/");
const QString kPlayback = QStringLiteral(":/img/icon/mainWindow/playback/");
const QString kDisable = QStringLiteral(":/img/icon/mainWindow/playback/disable/");
const QString kMsg = QStringLiteral(":/img/icon/mainWindow/Msg/");
const QSize k32(32, 32);
const QSize kSource(52, 32);
const QSize kSpeed(45, 32);

// The local static is filled on the first call and then reused, so the returned reference stays
// valid for later lookups. The numbers have gaps: 39 to 46, 64 and 65 have no row, and neither has
// 0, the default state. States that form a pair can share one disabled picture, as 7 and 8 do with
// RecordD.png, so the two look alike while the button is disabled.
const QHash<int, UI_PushButton::IconRow>& IconTable() {
    static const QHash<int, UI_PushButton::IconRow> table = {
        {1, {kPlay + "shut.png", kDisable + "closeD.png", k32}},
        {2, {QStringLiteral(":/img/icon/mainWindow/max.png"), QString(), QSize(16, 16)}},
        {3, {QStringLiteral(":/img/icon/mainWindow/maxed.png"), QString(), QSize(16, 16)}},
        {4, {kPlay + "fullscreen.png", QString(), k32}},
        {5, {kPlay + "photo.png", kDisable + "photoD.png", k32}},
        {6, {kPlay + "fullscreening.png", QString(), k32}},
        {7, {kPlay + "Record.png", kDisable + "RecordD.png", k32}},
        {8, {kPlay + "Recording.png", kDisable + "RecordD.png", k32}},
        {9, {kPlay + "microphone.png", kDisable + "intercomD.png", k32}},
        {10, {kPlay + "microphoneOn.png", kDisable + "intercomD.png", k32}},
        {11, {kPlay + "sound.png", kDisable + "soundoffD.png", k32}},
        {12, {kPlay + "soundoff.png", kDisable + "soundoffD.png", k32}},
        {13, {kPlay + "PTZ.png", kDisable + "PTZD.png", k32}},
        {14, {kPlay + "PTZSelected.png", kDisable + "PTZD.png", k32}},
        {15, {kPlay + "eye.png", kDisable + "eyeD.png", k32}},
        {16, {kPlay + "eyeoff.png", kDisable + "eyeD.png", k32}},
        {17, {kPlay + "alarm.png", kDisable + "alramD.png", k32}},
        {18, {kPlay + "alarming.png", kDisable + "alramD.png", k32}},
        {19, {kPlay + "SQ.png", kDisable + "SQD.png", k32}},
        {20, {kPlay + "HQ.png", kDisable + "HQD.png", k32}},
        {21, {kPlay + "DSP1.png", QString(), k32}},
        {22, {kPlay + "DSP1Selected.png", QString(), k32}},
        {23, {kPlay + "DSP4.png", QString(), k32}},
        {24, {kPlay + "DSP4Selected.png", QString(), k32}},
        {25, {kPlay + "DSP6.png", QString(), k32}},
        {26, {kPlay + "DSP6Selected.png", QString(), k32}},
        {27, {kPlay + "DSP8.png", QString(), k32}},
        {28, {kPlay + "DSP8Selected.png", QString(), k32}},
        {29, {kPlay + "DSP9.png", QString(), k32}},
        {30, {kPlay + "DSP9Selected.png", QString(), k32}},
        {31, {kPlay + "DSP13.png", QString(), k32}},
        {32, {kPlay + "DSP13Selected.png", QString(), k32}},
        {33, {kPlay + "DSP16.png", QString(), k32}},
        {34, {kPlay + "DSP16Selected.png", QString(), k32}},
        {35, {kPlay + "DSP25.png", QString(), k32}},
        {36, {kPlay + "DSP25Selected.png", QString(), k32}},
        {37, {kPlay + "DSP64.png", QString(), k32}},
        {38, {kPlay + "DSP64Selected.png", QString(), k32}},
        {47, {kPlayback + "pause.png", kDisable + "continueD.png", k32}},
        {48, {kPlayback + "continue.png", kDisable + "continueD.png", k32}},
        {49, {kPlayback + "SD.png", QString(), kSource}},
        {50, {kPlayback + "SD1.png", QString(), kSource}},
        {51, {kPlayback + "Cloud.png", QString(), kSource}},
        {52, {kPlayback + "Cloud1.png", QString(), kSource}},
        {53, {kPlayback + "1x.png", kDisable + "1xD.png", kSpeed}},
        {54, {kPlayback + "2x.png", kDisable + "2xD.png", kSpeed}},
        {55, {kPlayback + "4x.png", kDisable + "4xD.png", kSpeed}},
        {56, {kPlayback + "8x.png", kDisable + "8xD.png", kSpeed}},
        {57, {kPlayback + "16x.png", kDisable + "16xD.png", kSpeed}},
        {58, {kPlayback + "x2.png", kDisable + "x2D.png", kSpeed}},
        {59, {kPlayback + "x4.png", kDisable + "x4D.png", kSpeed}},
        {60, {kPlayback + "x8.png", kDisable + "x8D.png", kSpeed}},
        {61, {kPlayback + "increase.png", kDisable + "increaseD.png", k32}},
        {62, {kPlayback + "decrease.png", kDisable + "decreaseD.png", k32}},
        {63, {kPlayback + "RefreshVod.png", kDisable + "RefreshVodD.png", k32}},
        {66, {kMsg + "checked.png", QString(), QSize(15, 15)}},
        {67, {kMsg + "unchecked.png", QString(), QSize(15, 15)}},
        {68, {kMsg + "msg_mute_on.png", QString(), k32}},
        {69, {kMsg + "msg_mute_off.png", QString(), k32}},
        {70, {kMsg + "msg_play.png", QString(), k32}},
        {71, {kMsg + "msg_pause.png", QString(), k32}},
        {72,
         {QStringLiteral(":/img/icon/mainWindow/devicemanage/Reboot_enable.png"),
          QStringLiteral(":/img/icon/mainWindow/devicemanage/Reboot_disable.png"), k32}},
    };
    return table;
}

}  // namespace

// Only stores the number and applies no table row: a button constructed with state 5 reports 5
// from GetState but has no icon until SetState or SetIcons runs.
UI_PushButton::UI_PushButton(QWidget* parent, int state) : QPushButton(parent), m_state(state) {}

UI_PushButton::~UI_PushButton() = default;

bool UI_PushButton::IconRowOf(int state, IconRow* row) {
    const auto& table = IconTable();
    const auto it = table.constFind(state);
    // A missing state leaves the caller's row untouched, so the result must be checked before the
    // row is used.
    if (it == table.constEnd()) {
        return false;
    }
    // A null row is allowed and turns the call into a plain test of whether the state exists.
    if (row) {
        *row = it.value();
    }
    return true;
}

QList<int> UI_PushButton::TableStates() {
    QList<int> states = IconTable().keys();
    // QHash returns its keys in no defined order; the sort makes the result stable and ascending.
    std::sort(states.begin(), states.end());
    return states;
}

void UI_PushButton::SetState(int state) {
    // Stored before the lookup, so GetState returns the new number even when the table has no row
    // for it and the previous picture stays.
    m_state = state;
    IconRow row;
    if (IconRowOf(state, &row)) {
        SetIcons(row.normal, row.size, row.disabled);
    }
}

void UI_PushButton::SetIcons(const QString& normal, const QSize& size, const QString& disabled) {
    // Starting from an empty icon drops the pictures of the previous state. Going from state 5 to
    // state 4, for example, must not keep photoD.png as the disabled picture, because row 4 names
    // none.
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    if (!disabled.isEmpty()) {
        icon.addFile(disabled, QSize(), QIcon::Disabled, QIcon::Off);
    }
    setIcon(icon);
    // The size belongs to the button and not to the QIcon, so it has to be set with each change:
    // going from state 49 to 47 takes it from 52x32 to 32x32.
    setIconSize(size);
}
