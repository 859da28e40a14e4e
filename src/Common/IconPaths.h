/*
 * Names the application's pictures as string constants, grouped by screen area, and gathers them
 * in lists. AllIconPaths returns the constants declared here as one list, and AllScreenIconPaths
 * joins that list with the ones from the headers included near the end. The constants are inline,
 * so the source files including this header share one object per name. The compiler does not tie a
 * constant to the list: a new one needs its own entry there too, or both lists miss it without an
 * error.
 */
#pragma once

// Icon paths of the application's resource file. Every picture lies under ":/img/icon/".

#include <QString>
#include <QStringList>

// Sign-in window (Login/)
inline const QString ICON_LOGIN_BACKGROUND = QStringLiteral(":/img/icon/Login/background.png");
// The digit is part of both names, and the first background carries none: ICON_LOGIN_BACKGROUND is
// background.png and no background1.png is declared here. Code that builds the name from a number
// has to treat the first one apart.
inline const QString ICON_LOGIN_BACKGROUND2 = QStringLiteral(":/img/icon/Login/background2.png");
inline const QString ICON_LOGIN_BACKGROUND3 = QStringLiteral(":/img/icon/Login/background3.png");
inline const QString ICON_LOGIN_BACKGROUND4 = QStringLiteral(":/img/icon/Login/background4.png");
// This is the one .jpg among the paths declared here, the others being .png. Qt reads JPEG through
// an image format plugin, which must be shipped with the application, while PNG support is built
// into Qt Gui. JPEG also has no transparency.
inline const QString ICON_LOGIN_APP_DOWNLOAD = QStringLiteral(":/img/icon/Login/appDownload.jpg");
inline const QString ICON_LOGIN_DEFAULT_USER = QStringLiteral(":/img/icon/Login/defaultUserIcon.png");
inline const QString ICON_LOGIN_PHONE = QStringLiteral(":/img/icon/Login/phone.png");
inline const QString ICON_LOGIN_PWD = QStringLiteral(":/img/icon/Login/pwd.png");
inline const QString ICON_LOGIN_REGION = QStringLiteral(":/img/icon/Login/region.png");
inline const QString ICON_LOGIN_FOLDER_DOWN = QStringLiteral(":/img/icon/Login/folder-down.png");
inline const QString ICON_LOGIN_EYE = QStringLiteral(":/img/icon/Login/eye.png");
inline const QString ICON_LOGIN_EYE_OFF = QStringLiteral(":/img/icon/Login/eyeoff.png");
inline const QString ICON_LOGIN_ERROR = QStringLiteral(":/img/icon/Login/error.png");
// Resource paths are matched with case, so Loginwait.png has to be spelled as in the resource
// file, with a capital L and a small w.
inline const QString ICON_LOGIN_WAIT = QStringLiteral(":/img/icon/Login/Loginwait.png");
// Lies in the Login folder but has no ICON_LOGIN_ prefix, so a search by that prefix does not find
// it. It is still listed with the sign-in block in AllIconPaths.
inline const QString LOGO_ICON = QStringLiteral(":/img/icon/Login/norvik.png");

// Main window and device tree (mainWindow/)
inline const QString ICON_DEVICE_ON = QStringLiteral(":/img/icon/mainWindow/deviceON.png");
inline const QString ICON_DEVICE_OFF = QStringLiteral(":/img/icon/mainWindow/deviceOFF.png");
// The file names differ in case from the pair above: deviceON.png and deviceOFF.png there,
// deviceNVROn.png and deviceNVROff.png here. Since lookup respects case, one pair cannot be
// derived from the other by inserting NVR.
inline const QString ICON_DEVICE_NVR_ON = QStringLiteral(":/img/icon/mainWindow/deviceNVROn.png");
inline const QString ICON_DEVICE_NVR_OFF = QStringLiteral(":/img/icon/mainWindow/deviceNVROff.png");
inline const QString ICON_DEVICE_EMPTY = QStringLiteral(":/img/icon/mainWindow/deviceEmpty.png");
inline const QString ICON_SEARCH = QStringLiteral(":/img/icon/mainWindow/search.png");
inline const QString ICON_MAX = QStringLiteral(":/img/icon/mainWindow/max.png");
inline const QString ICON_MAXED = QStringLiteral(":/img/icon/mainWindow/maxed.png");
inline const QString ICON_MENUBAR = QStringLiteral(":/img/icon/mainWindow/menubar.png");
inline const QString ICON_TREE_FOLD = QStringLiteral(":/img/icon/mainWindow/TreeFold.png");
inline const QString ICON_TREE_UNFOLD = QStringLiteral(":/img/icon/mainWindow/TreeUnfold.png");
inline const QString ICON_TAB_LIVE = QStringLiteral(":/img/icon/mainWindow/live.png");
// Each tab has a plain picture and one with the suffix 1. The suffix does not say which state it
// stands for, so look at the place of use before swapping a pair. The four tabs, live, playback,
// message and device, follow the same pattern.
inline const QString ICON_TAB_LIVE1 = QStringLiteral(":/img/icon/mainWindow/live1.png");
inline const QString ICON_TAB_PLAYBACK = QStringLiteral(":/img/icon/mainWindow/playback.png");
inline const QString ICON_TAB_PLAYBACK1 = QStringLiteral(":/img/icon/mainWindow/playback1.png");
inline const QString ICON_TAB_MESSAGE = QStringLiteral(":/img/icon/mainWindow/message.png");
inline const QString ICON_TAB_MESSAGE1 = QStringLiteral(":/img/icon/mainWindow/message1.png");
inline const QString ICON_TAB_DEVICE = QStringLiteral(":/img/icon/mainWindow/device.png");
inline const QString ICON_TAB_DEVICE1 = QStringLiteral(":/img/icon/mainWindow/device1.png");
inline const QString ICON_EDIT_PATH = QStringLiteral(":/img/icon/mainWindow/edit_path.png");
inline const QString ICON_OPEN_PATH = QStringLiteral(":/img/icon/mainWindow/open_path.png");

// Device cards (mainWindow/devicemanage/)
inline const QString ICON_CARD_IPC_ONLINE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/ipcOnline.png");
inline const QString ICON_CARD_IPC_OFFLINE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/ipcOffline.png");
inline const QString ICON_CARD_NVR_ONLINE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/nvrOnline.png");
inline const QString ICON_CARD_NVR_OFFLINE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/nvrOffline.png");
// These two name their state at the end, unlike the ICON_DISABLE_ group further down, and lie in
// devicemanage/ rather than playback/disable/. A search for ICON_DISABLE_ therefore misses the
// disabled reboot picture.
inline const QString ICON_REBOOT_ENABLE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/Reboot_enable.png");
inline const QString ICON_REBOOT_DISABLE =
    QStringLiteral(":/img/icon/mainWindow/devicemanage/Reboot_disable.png");

// Messages (mainWindow/Msg/)
inline const QString ICON_MSG_DEVICE = QStringLiteral(":/img/icon/mainWindow/Msg/Device.png");
inline const QString ICON_MSG_EMPTY = QStringLiteral(":/img/icon/mainWindow/Msg/Empty.png");
inline const QString ICON_MSG_PIX_ERROR = QStringLiteral(":/img/icon/mainWindow/Msg/PixError.png");
inline const QString ICON_MSG_CHECKED = QStringLiteral(":/img/icon/mainWindow/Msg/checked.png");
inline const QString ICON_MSG_UNCHECKED = QStringLiteral(":/img/icon/mainWindow/Msg/unchecked.png");
// The play, pause and mute files repeat the folder as the prefix msg_, which the constants do not
// double: ICON_MSG_MUTE_ON is Msg/msg_mute_on.png.
inline const QString ICON_MSG_PLAY = QStringLiteral(":/img/icon/mainWindow/Msg/msg_play.png");
inline const QString ICON_MSG_PAUSE = QStringLiteral(":/img/icon/mainWindow/Msg/msg_pause.png");
inline const QString ICON_MSG_MUTE_ON = QStringLiteral(":/img/icon/mainWindow/Msg/msg_mute_on.png");
inline const QString ICON_MSG_MUTE_OFF = QStringLiteral(":/img/icon/mainWindow/Msg/msg_mute_off.png");

// Live: split-layout buttons (mainWindow/play/)
inline const QString ICON_DSP1 = QStringLiteral(":/img/icon/mainWindow/play/DSP1.png");
// Every layout number comes as a pair, a plain picture and one ending in Selected, for 1, 4, 6, 8,
// 9, 13, 16, 25 and 64. That makes nine pairs, or 18 constants; a further layout needs two
// pictures, two constants and two entries in AllIconPaths. The numbers have gaps, so a loop
// counting upwards would form paths such as DSP2.png that are not declared here.
inline const QString ICON_DSP1_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP1Selected.png");
inline const QString ICON_DSP4 = QStringLiteral(":/img/icon/mainWindow/play/DSP4.png");
inline const QString ICON_DSP4_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP4Selected.png");
inline const QString ICON_DSP6 = QStringLiteral(":/img/icon/mainWindow/play/DSP6.png");
inline const QString ICON_DSP6_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP6Selected.png");
inline const QString ICON_DSP8 = QStringLiteral(":/img/icon/mainWindow/play/DSP8.png");
inline const QString ICON_DSP8_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP8Selected.png");
inline const QString ICON_DSP9 = QStringLiteral(":/img/icon/mainWindow/play/DSP9.png");
inline const QString ICON_DSP9_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP9Selected.png");
inline const QString ICON_DSP13 = QStringLiteral(":/img/icon/mainWindow/play/DSP13.png");
inline const QString ICON_DSP13_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP13Selected.png");
inline const QString ICON_DSP16 = QStringLiteral(":/img/icon/mainWindow/play/DSP16.png");
inline const QString ICON_DSP16_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP16Selected.png");
inline const QString ICON_DSP25 = QStringLiteral(":/img/icon/mainWindow/play/DSP25.png");
inline const QString ICON_DSP25_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP25Selected.png");
inline const QString ICON_DSP64 = QStringLiteral(":/img/icon/mainWindow/play/DSP64.png");
inline const QString ICON_DSP64_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/DSP64Selected.png");

// Live bar and live notices (mainWindow/play/)
inline const QString ICON_PLAY_PHOTO = QStringLiteral(":/img/icon/mainWindow/play/photo.png");
inline const QString ICON_PLAY_RECORD = QStringLiteral(":/img/icon/mainWindow/play/Record.png");
// The second state is named in several ways in this block: the ending ING for record, alarm and
// full screen, _OFF for eye and sound, _ON for the microphone and _SELECTED for PTZ. No common
// suffix can be appended to get from one state to the other.
inline const QString ICON_PLAY_RECORDING = QStringLiteral(":/img/icon/mainWindow/play/Recording.png");
inline const QString ICON_PLAY_EYE = QStringLiteral(":/img/icon/mainWindow/play/eye.png");
inline const QString ICON_PLAY_EYE_OFF = QStringLiteral(":/img/icon/mainWindow/play/eyeoff.png");
inline const QString ICON_PLAY_SOUND = QStringLiteral(":/img/icon/mainWindow/play/sound.png");
inline const QString ICON_PLAY_SOUND_OFF = QStringLiteral(":/img/icon/mainWindow/play/soundoff.png");
inline const QString ICON_PLAY_MICROPHONE = QStringLiteral(":/img/icon/mainWindow/play/microphone.png");
inline const QString ICON_PLAY_MICROPHONE_ON = QStringLiteral(":/img/icon/mainWindow/play/microphoneOn.png");
inline const QString ICON_PLAY_PTZ = QStringLiteral(":/img/icon/mainWindow/play/PTZ.png");
inline const QString ICON_PLAY_PTZ_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/PTZSelected.png");
inline const QString ICON_PLAY_ALARM = QStringLiteral(":/img/icon/mainWindow/play/alarm.png");
inline const QString ICON_PLAY_ALARMING = QStringLiteral(":/img/icon/mainWindow/play/alarming.png");
inline const QString ICON_PLAY_FULLSCREEN = QStringLiteral(":/img/icon/mainWindow/play/fullscreen.png");
inline const QString ICON_PLAY_FULLSCREENING = QStringLiteral(":/img/icon/mainWindow/play/fullscreening.png");
// HQ and SQ have their disabled pictures under playback/disable/, as ICON_DISABLE_HQ and
// ICON_DISABLE_SQ, not beside them in play/.
inline const QString ICON_PLAY_HQ = QStringLiteral(":/img/icon/mainWindow/play/HQ.png");
inline const QString ICON_PLAY_SQ = QStringLiteral(":/img/icon/mainWindow/play/SQ.png");
inline const QString ICON_PLAY_SHUT = QStringLiteral(":/img/icon/mainWindow/play/shut.png");
inline const QString ICON_PLAY_PHOTO_FAIL = QStringLiteral(":/img/icon/mainWindow/play/PhotoFail.png");
inline const QString ICON_PLAY_RECORD_FAIL = QStringLiteral(":/img/icon/mainWindow/play/RecordFail.png");

// PTZ panel (mainWindow/play/)
inline const QString ICON_PTZ_DEFAULT = QStringLiteral(":/img/icon/mainWindow/play/PTZDefault.png");
// PTZUP.png is written in capitals throughout, unlike PTZDown.png, PTZLeft.png and PTZRight.png,
// so the four directions do not follow one spelling.
inline const QString ICON_PTZ_UP = QStringLiteral(":/img/icon/mainWindow/play/PTZUP.png");
inline const QString ICON_PTZ_DOWN = QStringLiteral(":/img/icon/mainWindow/play/PTZDown.png");
inline const QString ICON_PTZ_LEFT = QStringLiteral(":/img/icon/mainWindow/play/PTZLeft.png");
inline const QString ICON_PTZ_RIGHT = QStringLiteral(":/img/icon/mainWindow/play/PTZRight.png");
// Low, mid and high each have a second picture ending in Selected, declared below. The direction
// pictures and the backgrounds have none.
inline const QString ICON_PTZ_LOW = QStringLiteral(":/img/icon/mainWindow/play/PTZLow.png");
inline const QString ICON_PTZ_MID = QStringLiteral(":/img/icon/mainWindow/play/PTZMid.png");
inline const QString ICON_PTZ_HIGH = QStringLiteral(":/img/icon/mainWindow/play/PTZHigh.png");
inline const QString ICON_PTZ_LOW_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/PTZLowSelected.png");
inline const QString ICON_PTZ_MID_SELECTED = QStringLiteral(":/img/icon/mainWindow/play/PTZMidSelected.png");
inline const QString ICON_PTZ_HIGH_SELECTED =
    QStringLiteral(":/img/icon/mainWindow/play/PTZHighSelected.png");
inline const QString ICON_PTZ_RESET_BACKGROUND =
    QStringLiteral(":/img/icon/mainWindow/play/PTZResetbackground.png");
inline const QString ICON_PTZ_SPEED_BACKGROUND =
    QStringLiteral(":/img/icon/mainWindow/play/PTZSpeedbackground.png");

// Playback (mainWindow/playback/)
inline const QString ICON_PLAYBACK_CONTINUE = QStringLiteral(":/img/icon/mainWindow/playback/continue.png");
inline const QString ICON_PLAYBACK_PAUSE = QStringLiteral(":/img/icon/mainWindow/playback/pause.png");
inline const QString ICON_PLAYBACK_CLOUD = QStringLiteral(":/img/icon/mainWindow/playback/Cloud.png");
// Cloud and SD each come as a plain picture and one ending in 1, like the tabs. The digit in
// Calendar1.png at the end of this block is different: it has no plain counterpart here.
inline const QString ICON_PLAYBACK_CLOUD1 = QStringLiteral(":/img/icon/mainWindow/playback/Cloud1.png");
inline const QString ICON_PLAYBACK_SD = QStringLiteral(":/img/icon/mainWindow/playback/SD.png");
inline const QString ICON_PLAYBACK_SD1 = QStringLiteral(":/img/icon/mainWindow/playback/SD1.png");
inline const QString ICON_PLAYBACK_REFRESH_VOD =
    QStringLiteral(":/img/icon/mainWindow/playback/RefreshVod.png");
inline const QString ICON_PLAYBACK_INCREASE = QStringLiteral(":/img/icon/mainWindow/playback/increase.png");
inline const QString ICON_PLAYBACK_DECREASE = QStringLiteral(":/img/icon/mainWindow/playback/decrease.png");
// The position of the x gives the direction: before the number it slows down, after it speeds up.
// X8 is one eighth and 8X is eight times, a factor of 64 apart, so mixing up the two names still
// compiles but shows the wrong speed. The eight constants run from slowest to fastest, each step
// doubling: 1/8, 1/4, 1/2, 1, 2, 4, 8, 16. Slow speeds stop at one eighth, so 16X has no X16
// opposite.
inline const QString ICON_SPEED_X8 = QStringLiteral(":/img/icon/mainWindow/playback/x8.png");  // 1/8x
inline const QString ICON_SPEED_X4 = QStringLiteral(":/img/icon/mainWindow/playback/x4.png");  // 1/4x
inline const QString ICON_SPEED_X2 = QStringLiteral(":/img/icon/mainWindow/playback/x2.png");  // 1/2x
inline const QString ICON_SPEED_1X = QStringLiteral(":/img/icon/mainWindow/playback/1x.png");
inline const QString ICON_SPEED_2X = QStringLiteral(":/img/icon/mainWindow/playback/2x.png");
inline const QString ICON_SPEED_4X = QStringLiteral(":/img/icon/mainWindow/playback/4x.png");
inline const QString ICON_SPEED_8X = QStringLiteral(":/img/icon/mainWindow/playback/8x.png");
inline const QString ICON_SPEED_16X = QStringLiteral(":/img/icon/mainWindow/playback/16x.png");
inline const QString ICON_PLAYBACK_REFRESH_TIPS =
    QStringLiteral(":/img/icon/mainWindow/playback/RefreshTips.png");
inline const QString ICON_PLAYBACK_RETRY_TIPS =
    QStringLiteral(":/img/icon/mainWindow/playback/RetryTips.png");
inline const QString ICON_PLAYBACK_CALENDAR = QStringLiteral(":/img/icon/mainWindow/playback/Calendar1.png");

// Disabled looks (mainWindow/playback/disable/)
inline const QString ICON_DISABLE_HQ = QStringLiteral(":/img/icon/mainWindow/playback/disable/HQD.png");
// File names in this group end in D. The enabled counterparts are spread over two folders: HQ, SQ,
// PTZ, record, eye and photo are in play/, while continue, increase, decrease and the speeds are
// in playback/. One rule that rewrites an enabled path into a disabled one therefore does not fit
// the whole group.
inline const QString ICON_DISABLE_SQ = QStringLiteral(":/img/icon/mainWindow/playback/disable/SQD.png");
inline const QString ICON_DISABLE_PTZ = QStringLiteral(":/img/icon/mainWindow/playback/disable/PTZD.png");
inline const QString ICON_DISABLE_RECORD =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/RecordD.png");
inline const QString ICON_DISABLE_REFRESH_VOD =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/RefreshVodD.png");
inline const QString ICON_DISABLE_ALARM = QStringLiteral(":/img/icon/mainWindow/playback/disable/alramD.png");
inline const QString ICON_DISABLE_CLOSE = QStringLiteral(":/img/icon/mainWindow/playback/disable/closeD.png");
// Continue has a disabled picture but pause has none here, just as sound off has one and sound on
// does not.
inline const QString ICON_DISABLE_CONTINUE =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/continueD.png");
inline const QString ICON_DISABLE_DECREASE =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/decreaseD.png");
inline const QString ICON_DISABLE_INCREASE =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/increaseD.png");
inline const QString ICON_DISABLE_EYE = QStringLiteral(":/img/icon/mainWindow/playback/disable/eyeD.png");
inline const QString ICON_DISABLE_INTERCOM =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/intercomD.png");
inline const QString ICON_DISABLE_PHOTO = QStringLiteral(":/img/icon/mainWindow/playback/disable/photoD.png");
inline const QString ICON_DISABLE_SOUND_OFF =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/soundoffD.png");
// The disabled speeds are declared in another order than the enabled ones: 1X to 16X first, then
// X2, X4 and X8. The first enabled speed is X8 but the first disabled one is 1X, so pair them by
// name and not by position, here and in AllIconPaths.
inline const QString ICON_DISABLE_SPEED_1X = QStringLiteral(":/img/icon/mainWindow/playback/disable/1xD.png");
inline const QString ICON_DISABLE_SPEED_2X = QStringLiteral(":/img/icon/mainWindow/playback/disable/2xD.png");
inline const QString ICON_DISABLE_SPEED_4X = QStringLiteral(":/img/icon/mainWindow/playback/disable/4xD.png");
inline const QString ICON_DISABLE_SPEED_8X = QStringLiteral(":/img/icon/mainWindow/playback/disable/8xD.png");
inline const QString ICON_DISABLE_SPEED_16X =
    QStringLiteral(":/img/icon/mainWindow/playback/disable/16xD.png");
inline const QString ICON_DISABLE_SPEED_X2 = QStringLiteral(":/img/icon/mainWindow/playback/disable/x2D.png");
inline const QString ICON_DISABLE_SPEED_X4 = QStringLiteral(":/img/icon/mainWindow/playback/disable/x4D.png");
inline const QString ICON_DISABLE_SPEED_X8 = QStringLiteral(":/img/icon/mainWindow/playback/disable/x8D.png");

// Every icon path above, in the order of declaration.
inline const QStringList& AllIconPaths() {
    // Built on the first call and kept until the process ends; C++ makes this initialisation
    // thread-safe. The 144 entries form one block per section above. The strings are taken from
    // the constants at that moment, so the constants have to be initialised first: a call made
    // while static objects are still being set up could store empty strings for good.
    static const QStringList paths = {
        ICON_LOGIN_BACKGROUND,
        ICON_LOGIN_BACKGROUND2,
        ICON_LOGIN_BACKGROUND3,
        ICON_LOGIN_BACKGROUND4,
        ICON_LOGIN_APP_DOWNLOAD,
        ICON_LOGIN_DEFAULT_USER,
        ICON_LOGIN_PHONE,
        ICON_LOGIN_PWD,
        ICON_LOGIN_REGION,
        ICON_LOGIN_FOLDER_DOWN,
        ICON_LOGIN_EYE,
        ICON_LOGIN_EYE_OFF,
        ICON_LOGIN_ERROR,
        ICON_LOGIN_WAIT,
        LOGO_ICON,

        ICON_DEVICE_ON,
        ICON_DEVICE_OFF,
        ICON_DEVICE_NVR_ON,
        ICON_DEVICE_NVR_OFF,
        ICON_DEVICE_EMPTY,
        ICON_SEARCH,
        ICON_MAX,
        ICON_MAXED,
        ICON_MENUBAR,
        ICON_TREE_FOLD,
        ICON_TREE_UNFOLD,
        ICON_TAB_LIVE,
        ICON_TAB_LIVE1,
        ICON_TAB_PLAYBACK,
        ICON_TAB_PLAYBACK1,
        ICON_TAB_MESSAGE,
        ICON_TAB_MESSAGE1,
        ICON_TAB_DEVICE,
        ICON_TAB_DEVICE1,
        ICON_EDIT_PATH,
        ICON_OPEN_PATH,

        ICON_CARD_IPC_ONLINE,
        ICON_CARD_IPC_OFFLINE,
        ICON_CARD_NVR_ONLINE,
        ICON_CARD_NVR_OFFLINE,
        ICON_REBOOT_ENABLE,
        ICON_REBOOT_DISABLE,

        ICON_MSG_DEVICE,
        ICON_MSG_EMPTY,
        ICON_MSG_PIX_ERROR,
        ICON_MSG_CHECKED,
        ICON_MSG_UNCHECKED,
        ICON_MSG_PLAY,
        ICON_MSG_PAUSE,
        ICON_MSG_MUTE_ON,
        ICON_MSG_MUTE_OFF,

        ICON_DSP1,
        ICON_DSP1_SELECTED,
        ICON_DSP4,
        ICON_DSP4_SELECTED,
        ICON_DSP6,
        ICON_DSP6_SELECTED,
        ICON_DSP8,
        ICON_DSP8_SELECTED,
        ICON_DSP9,
        ICON_DSP9_SELECTED,
        ICON_DSP13,
        ICON_DSP13_SELECTED,
        ICON_DSP16,
        ICON_DSP16_SELECTED,
        ICON_DSP25,
        ICON_DSP25_SELECTED,
        ICON_DSP64,
        ICON_DSP64_SELECTED,

        ICON_PLAY_PHOTO,
        ICON_PLAY_RECORD,
        ICON_PLAY_RECORDING,
        ICON_PLAY_EYE,
        ICON_PLAY_EYE_OFF,
        ICON_PLAY_SOUND,
        ICON_PLAY_SOUND_OFF,
        ICON_PLAY_MICROPHONE,
        ICON_PLAY_MICROPHONE_ON,
        ICON_PLAY_PTZ,
        ICON_PLAY_PTZ_SELECTED,
        ICON_PLAY_ALARM,
        ICON_PLAY_ALARMING,
        ICON_PLAY_FULLSCREEN,
        ICON_PLAY_FULLSCREENING,
        ICON_PLAY_HQ,
        ICON_PLAY_SQ,
        ICON_PLAY_SHUT,
        ICON_PLAY_PHOTO_FAIL,
        ICON_PLAY_RECORD_FAIL,

        ICON_PTZ_DEFAULT,
        ICON_PTZ_UP,
        ICON_PTZ_DOWN,
        ICON_PTZ_LEFT,
        ICON_PTZ_RIGHT,
        ICON_PTZ_LOW,
        ICON_PTZ_MID,
        ICON_PTZ_HIGH,
        ICON_PTZ_LOW_SELECTED,
        ICON_PTZ_MID_SELECTED,
        ICON_PTZ_HIGH_SELECTED,
        ICON_PTZ_RESET_BACKGROUND,
        ICON_PTZ_SPEED_BACKGROUND,

        ICON_PLAYBACK_CONTINUE,
        ICON_PLAYBACK_PAUSE,
        ICON_PLAYBACK_CLOUD,
        ICON_PLAYBACK_CLOUD1,
        ICON_PLAYBACK_SD,
        ICON_PLAYBACK_SD1,
        ICON_PLAYBACK_REFRESH_VOD,
        ICON_PLAYBACK_INCREASE,
        ICON_PLAYBACK_DECREASE,
        ICON_SPEED_X8,
        ICON_SPEED_X4,
        ICON_SPEED_X2,
        ICON_SPEED_1X,
        ICON_SPEED_2X,
        ICON_SPEED_4X,
        ICON_SPEED_8X,
        ICON_SPEED_16X,
        ICON_PLAYBACK_REFRESH_TIPS,
        ICON_PLAYBACK_RETRY_TIPS,
        ICON_PLAYBACK_CALENDAR,

        ICON_DISABLE_HQ,
        ICON_DISABLE_SQ,
        ICON_DISABLE_PTZ,
        ICON_DISABLE_RECORD,
        ICON_DISABLE_REFRESH_VOD,
        ICON_DISABLE_ALARM,
        ICON_DISABLE_CLOSE,
        ICON_DISABLE_CONTINUE,
        ICON_DISABLE_DECREASE,
        ICON_DISABLE_INCREASE,
        ICON_DISABLE_EYE,
        ICON_DISABLE_INTERCOM,
        ICON_DISABLE_PHOTO,
        ICON_DISABLE_SOUND_OFF,
        ICON_DISABLE_SPEED_1X,
        ICON_DISABLE_SPEED_2X,
        ICON_DISABLE_SPEED_4X,
        ICON_DISABLE_SPEED_8X,
        ICON_DISABLE_SPEED_16X,
        ICON_DISABLE_SPEED_X2,
        ICON_DISABLE_SPEED_X4,
        ICON_DISABLE_SPEED_X8,
    };
    // Returns a reference to the shared list, so a call copies nothing and the caller gets a
    // read-only view.
    return paths;
}

#include "Common/IconPathsLogin.h"
#include "Common/IconPathsLoginDialogs.h"
#include "Common/IconPathsLive.h"
#include "Common/IconPathsMain.h"
#include "Common/IconPathsMsg.h"
#include "Common/IconPathsTree.h"

// Every icon path of every screen: the shared set and each screen area's own.
inline QStringList AllScreenIconPaths() {
    // Joins the lists into a new one at each call, so a caller that needs it often should keep the
    // result. The shared set comes first, then the areas in the order written. Duplicates are not
    // removed: a path listed by two headers appears twice. A new screen area needs both its
    // include above and a term here, because nothing registers the lists by itself.
    return AllIconPaths() + LoginIconPaths() + LoginDialogIconPaths() + MainIconPaths() + TreeIconPaths() +
           LiveIconPaths() + MsgIconPaths();
}
