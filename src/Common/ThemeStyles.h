/*
 * Supplies the fixed look of the user interface as constant strings that screens read and hand to
 * Qt, with no state that changes at run time. Colours exist both as separate palette constants and
 * written out again inside the style sheets, so the two are linked by value and not by reference.
 * Rules used by several screens are defined once and given further names through references.
 * Short-lived macros splice shared text or picture names into literals while compiling. At the
 * end, AllRules() exposes the rules as a table of name, address and widget kind, so code can walk
 * through them without naming each one.
 */
#pragma once

// The dark theme: palette colours and the Qt style sheets of every screen. Eight-digit colours are
// #AARRGGBB (alpha first), as Qt reads them. Rules without a selector are declaration lists for the
// widget they are set on (Qt applies them to that widget and to children without a rule of their own).

#include <QString>
#include <QVector>

// ---------------------------------------------------------------------------------------------------
// Palette. The translucent colours are given alpha first so that QColor reads them too.
// ---------------------------------------------------------------------------------------------------
inline const QString COLOR_BACKGROUND = QStringLiteral("#1F1F1F");    // dialogs, pop-ups, sign-in pages
// The style sheets spell this colour out as #1C1C1E instead of reading the constant. Changing it
// here therefore affects code that uses the constant, while rules such as COMBO_STYLE and
// LIVE_PANE_STYLE keep the old shade until their text is edited too. The same holds for the other
// palette entries that reappear in rules.
inline const QString COLOR_PANEL = QStringLiteral("#1C1C1E");         // tree, inputs, tiles, cards, panes
inline const QString COLOR_PAGE_DARK = QStringLiteral("#000000");     // message and device pages
// The same value is written out in LIVE_PAGE_STYLE, which PLAYBACK_PAGE_STYLE refers to, so both
// pages and this constant have to be changed together to stay in step.
inline const QString COLOR_VIDEO_PAGE = QStringLiteral("#242427");    // live and playback pages
inline const QString COLOR_POPUP = QStringLiteral("#1A1A1A");         // tool tips, calendar, choosers
inline const QString COLOR_NOTICE_FRAME = QStringLiteral("#2D2C2C");  // snapshot and recording notice
// Most framed rules below repeat this value as "1px solid #333333"; a new border shade means
// replacing it in those strings as well.
inline const QString COLOR_BORDER = QStringLiteral("#333333");        // standard 1 px border
inline const QString COLOR_PANEL_BORDER = QStringLiteral("#2D2D2E");  // panes, cards, tiles, pager
inline const QString COLOR_TOOLTIP_BORDER = QStringLiteral("#232323");
inline const QString COLOR_CHOOSER_BORDER = QStringLiteral("#2E2E2E");
inline const QString COLOR_GREY_BORDER = QStringLiteral("#666666");  // also the selected list row
// Opaque, since six digits carry no alpha. It marks focus, selection and primary buttons in the
// rules below, for example the focused border in LINE_EDIT_LOGIN_STYLE and the fill in
// BUTTON_PRIMARY_STYLE.
inline const QString COLOR_ACCENT = QStringLiteral("#FF801F");
// COLOR_ACCENT with alpha 0x33, which is 51 of 255 or 20 %. The alpha has to come first: with the
// digits moved to the end, as in CSS on the web, Qt would take FF as the alpha and 801F33 as the
// colour.
inline const QString COLOR_ACCENT_20 = QStringLiteral("#33FF801F");  // highlighted device-tree row
inline const QString COLOR_TEXT_EMPHASIS = QStringLiteral("#FFFFFF");
// Alpha 0xD9 is 217, the rounded value of 0.85 * 255 = 216.75. Because the white is translucent,
// the visible grey depends on the background under the text.
inline const QString COLOR_TEXT_PRIMARY = QStringLiteral("#D9FFFFFF");    // white 85 %
// Alpha 0xA6 is 166, from 0.65 * 255 = 165.75. Some rules write the same tone as
// rgba(255,255,255,0.65), so a search for the hexadecimal form alone misses them;
// DEV_CARD_TYPE_STYLE is one.
inline const QString COLOR_TEXT_SECONDARY = QStringLiteral("#A6FFFFFF");  // white 65 %
// Alpha 0x59 is 89, from 0.35 * 255 = 89.25. LINE_EDIT_SEARCH_STYLE writes this tone as rgba(255,
// 255, 255, 35%).
inline const QString COLOR_TEXT_SEARCH = QStringLiteral("#59FFFFFF");     // white 35 %
inline const QString COLOR_OUTLINE = QStringLiteral("#33FFFFFF");         // white 20 %
inline const QString COLOR_TEXT_NEUTRAL = QStringLiteral("#CCCCCC");
inline const QString COLOR_TEXT_LOGIN_ERROR = QStringLiteral("#CACACA");
inline const QString COLOR_TEXT_DIM = QStringLiteral("#595959");
inline const QString COLOR_TEXT_GREY = QStringLiteral("#9BA2AB");
inline const QString COLOR_LINK = QStringLiteral("#769FFF");
inline const QString COLOR_ERROR = QStringLiteral("#EA0303");
inline const QString COLOR_MARKER_RED = QStringLiteral("#FF2222");
inline const QString COLOR_ONLINE = QStringLiteral("#0CD166");
// A tenth of 255 is 25.5, rounded up to 26 or 0x1A, placed in front of the digits of COLOR_ONLINE.
// The fill, outline and solid tone thus share one green and differ only in alpha.
inline const QString COLOR_ONLINE_FILL = QStringLiteral("#1A0CD166");     // rgba(12,209,102,0.1)
// Half of 255 is 127.5, rounded up to 128 or 0x80. The outline is stronger than the fill, which
// keeps the badge edge visible on a dark card.
inline const QString COLOR_ONLINE_OUTLINE = QStringLiteral("#800CD166");  // rgba(12,209,102,0.5)
inline const QString COLOR_OFFLINE = QStringLiteral("#ABABAB");
inline const QString COLOR_OFFLINE_FILL = QStringLiteral("#1AABABAB");     // rgba(171,171,171,0.1)
inline const QString COLOR_OFFLINE_OUTLINE = QStringLiteral("#80ABABAB");  // rgba(171,171,171,0.5)
// A different green from COLOR_ONLINE: the small mark in a device-tree row uses this one, while
// the status text beside it uses #0CD166. Offline rows use #ABABAB for both parts.
inline const QString COLOR_ONLINE_MARK = QStringLiteral("#17CC82");
inline const QString COLOR_PTZ_SPEED = QStringLiteral("#111111");
// Alpha 0x66 is 102, exactly 0.4 * 255. COLOR_THUMB_LABEL has the same value under its own name,
// so changing one leaves the other as it is.
inline const QString COLOR_VIDEO_HINT = QStringLiteral("#66000000");  // rgba(0,0,0,0.4)
inline const QString COLOR_SHADE = QStringLiteral("#80000000");       // rgba(0,0,0,0.5)
inline const QString COLOR_THUMB_LABEL = QStringLiteral("#66000000");
inline const QString COLOR_PLAYBACK_PANE = QStringLiteral("#373737");  // rgb(55,55,55)
// This and the next three colours reappear as literals in COUNTRY_TABLE_STYLE and
// COUNTRY_SCROLLBAR_STYLE: two row fills, then the scroll handle at rest and under the mouse.
inline const QString COLOR_COUNTRY_HOVER = QStringLiteral("#4C331F");
inline const QString COLOR_COUNTRY_SELECTED = QStringLiteral("#FFF5E4");
inline const QString COLOR_COUNTRY_HANDLE = QStringLiteral("#FFDEAD");
inline const QString COLOR_COUNTRY_HANDLE_HOVER = QStringLiteral("#F4A460");
// The pair for a button that can't be pressed; the :disabled part of BUTTON_LOGIN_STYLE writes out
// the same grey fill and black text.
inline const QString COLOR_DISABLED_BUTTON = QStringLiteral("#999999");
inline const QString COLOR_DISABLED_BUTTON_TEXT = QStringLiteral("#000000");

// The tool-tip block, also appended to the rules of buttons that carry a tool tip.
#define KVS_THEME_TOOLTIP_BLOCK                                                                          \
    "QToolTip {   background: #1A1A1A;   color: #CCCCCC;   border: 1px solid #232323;   border-radius: " \
    "2px;   font: 14px;}"

// ---------------------------------------------------------------------------------------------------
// Shared rules
// ---------------------------------------------------------------------------------------------------
inline const QString TOOLTIP_STYLE = QStringLiteral(KVS_THEME_TOOLTIP_BLOCK);

// The QPushButton selector also matches subclasses, and buttons inside the widget the rule is set
// on. Setting it on a container therefore restyles the buttons within, whereas setting it on one
// button confines it to that button.
inline const QString BUTTON_PRIMARY_STYLE = QStringLiteral(
    "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }");
// #FF1F1F1F is fully opaque and equals #1F1F1F, because the leading FF is the alpha. Read as
// web-style #RRGGBBAA it would be a different, nearly transparent colour, so the order matters
// when copying it elsewhere.
inline const QString BUTTON_SECONDARY_STYLE = QStringLiteral(
    "QPushButton{   color:#A6FFFFFF;   font-size: 14px;   background-color:#FF1F1F1F;   "
    "border:1px solid #33FFFFFF;   border-radius:2px; }");
// Qt switches to the second block by itself when the button is disabled, so callers need
// setEnabled() and no second style sheet. The state makes that block more specific, so its colours
// win over the general ones. Font size and radius are equal in both blocks, which keeps the
// button's shape unchanged.
inline const QString BUTTON_LOGIN_STYLE = QStringLiteral(
    "QPushButton{   color:#FFFFFF;   font-size: 18px;   background-color:#FF801F;   border-radius:3px; }"
    "QPushButton:disabled{   color:#000000;   font-size: 18px;   background-color:#999999;   "
    "border-radius:3px; }");
// Differs from BUTTON_CODE_READY_STYLE in text and fill colour alone. Font, border width and
// radius match, so swapping the two on a live button doesn't move its text or change its size. The
// rule changes the look and does not disable the button.
inline const QString BUTTON_CODE_WAIT_STYLE = QStringLiteral(
    "QPushButton{color:#CCCCCC;font-size:14px;background-color:#1F1F1F;border:1px solid #333333;"
    "border-radius:2px;}");
// setStyleSheet() replaces the whole previous string, so this rule repeats the font, border and
// radius instead of relying on BUTTON_CODE_WAIT_STYLE having been set before.
inline const QString BUTTON_CODE_READY_STYLE = QStringLiteral(
    "QPushButton{color:#FFFFFF;font-size:14px;background-color:#FF801F;border:1px solid #333333;"
    "border-radius:2px;}");

// The paddings keep typed text out of a strip of 36 px on the left and 30 px on the right, leaving
// both ends clear for anything laid over the field. On focus the border changes colour but stays 1
// px, so the text does not jump. Paddings, font and radius aren't repeated in the focus block
// because they still come from the general block.
inline const QString LINE_EDIT_LOGIN_STYLE = QStringLiteral(
    "QLineEdit{   color:#CCCCCC;   background-color: #1F1F1F;   padding-left:36px;   padding-right:30px;   "
    "text-align:left;   border: 1px solid #333333;   border-radius:2px;   font-size:14px;}"
    "QLineEdit:focus{   border: 1px solid #FF801F;}");
// Meant for large characters: 42 px text needs a field tall enough for that font plus 2 px of
// border above and below. The focus block keeps the 2 px width, since a thinner or thicker border
// would shift the text each time the field gains or loses focus.
inline const QString LINE_EDIT_CODE_STYLE = QStringLiteral(
    "QLineEdit{color:#FFFFFF;background-color:#1C1C1E;border:2px solid #333333;border-radius:4px;"
    "font-size:42px;}"
    "QLineEdit:focus{border:2px solid #FF801F;}");
// The focus block sets no text colour, so typed text stays at 35 % white while editing. The
// background is not set either and comes from the surrounding rules or the palette.
inline const QString LINE_EDIT_SEARCH_STYLE = QStringLiteral(
    "QLineEdit{color: rgba(255, 255, 255, 35%);font-size:12px;padding-left:2px;border:1px solid #333333;"
    "border-radius:2px;}"
    "QLineEdit:focus{font-size:12px;padding-left:2px;border:1px solid #FF801F;border-radius:2px;}");

// The parts after the first reach the drop-down list through a descendant selector, so styling the
// combo box covers its list too. The left padding of 15 px is the same in the closed box and in
// the rows, which puts the chosen text and the list texts on the same indent. A selected row
// overrides colours only and keeps its 30 px height.
inline const QString COMBO_STYLE = QStringLiteral(
    "QComboBox{padding-left:15px;color:#D9FFFFFF;background-color:#1C1C1E;border:1px solid #333333;"
    "border-radius:2px;font-size:14px;}"
    "QComboBox QAbstractItemView{font-size:14px;}"
    "QComboBox QAbstractItemView::item{height:30px;padding-left:15px;color:#D9FFFFFF;"
    "background-color:#1C1C1E;}"
    "QComboBox QAbstractItemView::item:selected{color:#FFFFFF;background-color:#666666;}");
// Kept as bare declarations, so more can be joined to the end, as the next constant does with its
// padding. The closing semicolon is needed for that: without it "border-radius:2px" and
// "padding:0px 8px" would run together into one invalid declaration. A selector with braces here
// would break the joining as well.
inline const QString DROPDOWN_FRAME_STYLE = QStringLiteral(
    "color:#D9FFFFFF;font-size:14px;background-color:#1C1C1E;border:1px solid #333333;border-radius:2px;");
// The framed look with room between a text and the frame's sides, for framed buttons that carry a text.
inline const QString DROPDOWN_FRAME_TEXT_STYLE = DROPDOWN_FRAME_STYLE + QStringLiteral("padding:0px 8px;");
// The tool-tip block brings its own selector, so the text before it must consist of complete
// selector blocks too; bare declarations followed by QToolTip{...} would not parse as a style
// sheet. The macro is joined at compile time as an adjacent string literal, which costs nothing at
// run time.
inline const QString DROPDOWN_BUTTON_STYLE = QStringLiteral(
    "QPushButton{color:#D9FFFFFF;font-size:14px;text-align:left;background-color:#1C1C1E;"
    "padding-left:10px;padding-right:10px;border:1px solid #333333;}"
    "QPushButton::icon{padding-left:0px;padding-right:0px;}" KVS_THEME_TOOLTIP_BLOCK);
// Uses background-image, which Qt draws behind the text and repeats when the area is larger than
// the picture. To show one calendar picture, the button must not be larger than the picture, or a
// background-repeat setting has to be added. The left padding moves the date text relative to the
// button's edge.
inline const QString DATE_BUTTON_STYLE = QStringLiteral(
    "QPushButton {    background-image: url(:/img/icon/mainWindow/playback/Calendar1.png);    "
    "padding-left: 10px;    padding-right: 10px;    color: white;    font: 14px;    text-align: left;}"
    "QPushButton::icon {    padding-right: 0px;    padding-left: 0px;}" KVS_THEME_TOOLTIP_BLOCK);

// The order of the last two blocks decides a row that is both hovered and selected. Their
// specificity is equal, so the later one wins and such a row gets the pale #FFF5E4 fill, not the
// brown #4C331F. Swapping them would make a selected row turn brown under the mouse. Both use the
// accent colour for the text.
inline const QString COUNTRY_TABLE_STYLE = QStringLiteral(
    "QTableView::item{font-size:14px;color:#D9FFFFFF;height:36px;background-color:#1F1F1F;"
    "border:1px solid #333333;padding-left:36px;}"
    "QTableView::item:hover{color:#FF801F;background-color:#4C331F;}"
    "QTableView::item:selected{color:#FF801F;background-color:#FFF5E4;}");
// The handle is 6 px wide with a radius of 3 px, half the width, which makes its ends round.
// Giving add-line and sub-line a height of 0 removes the arrow buttons, and the zero margin lets
// the handle travel the full length of the bar.
inline const QString COUNTRY_SCROLLBAR_STYLE = QStringLiteral(
    "QScrollBar:vertical{width:6px;background:#1F1F1F;border:none;margin:0px;}"
    "QScrollBar::handle:vertical{background:#FFDEAD;border-radius:3px;}"
    "QScrollBar::handle:vertical:hover{background:#F4A460;}"
    "QScrollBar::add-line:vertical{height:0px;border:none;}"
    "QScrollBar::sub-line:vertical{height:0px;border:none;}");

// Branch pictures go from general to specific: image:none clears the area for rows without
// children, then the closed and open states put back a fold picture for rows that have some. The
// final block does not touch the tree itself, since QTreeView isn't a QScrollArea; it applies to
// scroll areas at or below the widget that carries the rule.
inline const QString DEVICE_TREE_STYLE = QStringLiteral(
    "QTreeView{background-color:#1C1C1E;border:none;outline:none;border-radius:0px;}"
    "QTreeView::item:focus{border:none;background:transparent;outline:none;}"
    "QTreeView::branch{image:none;}"
    "QTreeView::branch:closed:has-children{image:url(:/img/icon/mainWindow/TreeFold.png);}"
    "QTreeView::branch:open:has-children{image:url(:/img/icon/mainWindow/TreeUnfold.png);}"
    "QScrollArea{background:transparent;border:none;}");
// The bar is 8 px high, but the handle has margins of 3 px above and below, so 8 - 3 - 3 = 2 px of
// it are visible. Changing the bar's height without the margins changes the handle's thickness.
// The minimum width of 20 px keeps the handle usable when the content is very wide.
inline const QString TREE_HSCROLL_STYLE = QStringLiteral(
    "QScrollBar:horizontal{height:8px;background:transparent;border:none;outline:none;margin:0px;}"
    "QScrollBar::handle:horizontal{height:2px;background:#FF801F;min-width:20px;border-radius:4px;"
    "margin:3px 0px;}"
    "QScrollBar::handle:horizontal:hover{background:#FF801F;}"
    "QScrollBar::add-line:horizontal{width:0px;height:0px;border:none;}"
    "QScrollBar::sub-line:horizontal{width:0px;height:0px;border:none;}");
// Here the 2 px come from the bar's own width and no handle margin is needed, so the visible
// handle is as thick as the one in TREE_HSCROLL_STYLE. The minimum height keeps it from shrinking
// to a dot in a long tree.
inline const QString TREE_VSCROLL_STYLE = QStringLiteral(
    "QScrollBar:vertical{width:2px;background:transparent;border:none;margin:0px;}"
    "QScrollBar::handle:vertical{background:#FF801F;min-height:20px;border-radius:4px;}"
    "QScrollBar::handle:vertical:hover{background:#FF801F;}"
    "QScrollBar::add-line:vertical{width:0px;height:0px;border:none;}"
    "QScrollBar::sub-line:vertical{width:0px;height:0px;border:none;}");
// The border is switched off explicitly because frame rules without a selector, such as the next
// one, also reach child widgets. A text without this would get a box of its own inside the frame.
inline const QString DEVICE_TREE_TEXT_STYLE =
    QStringLiteral("   font-size:14px;   border:none;   color: #FFFFFF;");
// With no selector, the fill, border and rounding also apply to children unless they override
// them. Child rules therefore need their own border setting, as DEVICE_TREE_TEXT_STYLE has.
inline const QString DEVICE_TREE_FRAME_STYLE =
    QStringLiteral("   background-color:#1C1C1E;   border:1px solid #2D2D2E;   border-radius:4px;");

// Set on the scroll area, it styles both the area and the vertical bar inside it, so the bar needs
// no separate call. The bar's track has the same colour as the area, leaving just the 4 px handle
// visible. The hover colour equals the resting one, so the handle doesn't react to the mouse.
inline const QString DIALOG_SCROLL_STYLE = QStringLiteral(
    "QScrollArea{    border: none;    background:#FF1F1F1F;}"
    "QScrollBar:vertical {    width: 4px;    background: #FF1F1F1F;    border: none;    "
    "margin: 0px 0px 0px 0px;}"
    "QScrollBar::handle:vertical {    background:#FFFF801F;    min-height:20px;    border-radius:4px;}"
    "QScrollBar::handle:vertical:hover{    background: #FFFF801F;}"
    "QScrollBar::add-line:vertical{    width: 0px;    height: 0px}"
    "QScrollBar::sub-line:vertical{    width: 0px;    height: 0px}");

// The header is addressed by qt_calendar_navigationbar, the object name that Qt gives this inner
// widget of QCalendarWidget. The rule depends on that name; if it did not match, the bar would
// fall back to its default look while the day grid stayed dark. The grid is a table view, so the
// selected day takes its colours from the selection properties.
inline const QString CALENDAR_STYLE = QStringLiteral(
    "QCalendarWidget QWidget#qt_calendar_navigationbar{background-color:#1A1A1A;font-size:16px;}"
    "QCalendarWidget QTableView{background-color:#1A1A1A;selection-background-color:#FF801F;"
    "selection-color:#FFFFFF;font-size:14px;}");

// Paths starting with ":/" are read from Qt's compiled-in resources, not from disk. A picture must
// be listed there under exactly this path, including upper and lower case, or the button shows its
// frame with no symbol. This applies to the picture rules further down as well.
inline const QString BUTTON_EDIT_PATH_STYLE = QStringLiteral(
    "QPushButton{background: #1C1C1E;border: 1px solid #333333;border-radius: 2px;"
    "image: url(:/img/icon/mainWindow/edit_path.png);}" KVS_THEME_TOOLTIP_BLOCK);
// The same frame as BUTTON_EDIT_PATH_STYLE with another picture; border and radius should be
// changed in both so that the two kinds of button keep matching.
inline const QString BUTTON_OPEN_PATH_STYLE = QStringLiteral(
    "QPushButton{background: #1C1C1E;border: 1px solid #333333;border-radius: 2px;"
    "image: url(:/img/icon/mainWindow/open_path.png);}" KVS_THEME_TOOLTIP_BLOCK);

// Menu-bar page tabs: normal and current-page pictures
#define KVS_THEME_TAB(picture) \
    "QPushButton{   border:none;   border-radius:0px;    image: url(:/img/icon/mainWindow/" picture ");}"
// The macro places its argument between two literals, so it has to be a string literal and can't
// be a variable. "live.png" gives image: url(:/img/icon/mainWindow/live.png). The picture carries
// the whole look of the tab, as border and rounding are switched off.
inline const QString TAB_LIVE_STYLE = QStringLiteral(KVS_THEME_TAB("live.png"));
// Holds no memory of which page is current: on a page change the code has to set this rule on the
// new tab and the normal rule on the one being left, otherwise two tabs appear active.
inline const QString TAB_LIVE_ACTIVE_STYLE = QStringLiteral(KVS_THEME_TAB("live1.png"));
inline const QString TAB_PLAYBACK_STYLE = QStringLiteral(KVS_THEME_TAB("playback.png"));
inline const QString TAB_PLAYBACK_ACTIVE_STYLE = QStringLiteral(KVS_THEME_TAB("playback1.png"));
inline const QString TAB_MESSAGE_STYLE = QStringLiteral(KVS_THEME_TAB("message.png"));
inline const QString TAB_MESSAGE_ACTIVE_STYLE = QStringLiteral(KVS_THEME_TAB("message1.png"));
// The four pairs stand in the same order as the values of DisplayWidgetStyle: live, playback,
// message, device management. Nothing in the code ties them together, so a new page needs a value
// there and a pair of rules here.
inline const QString TAB_DEVICE_STYLE = QStringLiteral(KVS_THEME_TAB("device.png"));
inline const QString TAB_DEVICE_ACTIVE_STYLE = QStringLiteral(KVS_THEME_TAB("device1.png"));
#undef KVS_THEME_TAB

// PTZ panel: direction pad pictures, speed buttons and the panel's other parts
#define KVS_THEME_PTZ_PAD(picture) \
    "QWidget{   border:none;   image: url(:/img/icon/mainWindow/play/" picture ");}"
// The QWidget selector matches every widget class, so children of the pad would draw this picture
// too. That is why the buttons on top of it use rules with image: none. The pad at rest has this
// picture, and the four direction rules replace it as a whole.
inline const QString PTZ_PAD_STYLE = QStringLiteral(KVS_THEME_PTZ_PAD("PTZDefault.png"));
// The picture shows the entire pad in its pressed state, so one style sheet is swapped on the pad
// instead of on a single arrow. After the press PTZ_PAD_STYLE has to be set again, since nothing
// in the rule reverts by itself. The spelling "PTZUP" differs from "PTZDown", and resource names
// are case-sensitive.
inline const QString PTZ_PAD_UP_STYLE = QStringLiteral(KVS_THEME_PTZ_PAD("PTZUP.png"));
inline const QString PTZ_PAD_DOWN_STYLE = QStringLiteral(KVS_THEME_PTZ_PAD("PTZDown.png"));
inline const QString PTZ_PAD_LEFT_STYLE = QStringLiteral(KVS_THEME_PTZ_PAD("PTZLeft.png"));
inline const QString PTZ_PAD_RIGHT_STYLE = QStringLiteral(KVS_THEME_PTZ_PAD("PTZRight.png"));
#undef KVS_THEME_PTZ_PAD
// The arrows over the pad: transparent, and "none" keeps the pad picture out of them without naming a file.
inline const QString PTZ_ARROW_STYLE = QStringLiteral("background-color:rgba(0,0,0,0);image: none;");
// Unselected speed buttons paint #111111 behind their picture, the value of COLOR_PTZ_SPEED. The
// selected rule leaves that out, so the change of state shows in the background as well as in the
// picture.
inline const QString PTZ_SPEED_LOW_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZLow.png);background-color:#111111;");
// Declares no background: setting it replaces the unselected string, #111111 included, and the
// background then comes from the surrounding rules. Selection is exclusive only if the caller also
// returns the other two buttons to their unselected rules.
inline const QString PTZ_SPEED_LOW_SELECTED_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZLowSelected.png);");
inline const QString PTZ_SPEED_MID_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZMid.png);background-color:#111111;");
inline const QString PTZ_SPEED_MID_SELECTED_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZMidSelected.png);");
inline const QString PTZ_SPEED_HIGH_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZHigh.png);background-color:#111111;");
inline const QString PTZ_SPEED_HIGH_SELECTED_STYLE =
    QStringLiteral("image: url(:/img/icon/mainWindow/play/PTZHighSelected.png);");
// The caption and the picture are independent: colour and font size apply to the button's text,
// while the image supplies the button's shape. The text can therefore be translated without a new
// picture.
inline const QString PTZ_RESET_STYLE = QStringLiteral(
    "   border:none;   color:#D9FFFFFF;   font-size:12px;   "
    "image: url(:/img/icon/mainWindow/play/PTZResetbackground.png);");
// Having no selector, this picture would also reach the child widgets. The six speed-button rules
// each name an image of their own and so override it; a child that needs no picture has to use
// PTZ_CLEAR_STYLE.
inline const QString PTZ_SPEED_AREA_STYLE =
    QStringLiteral("   border:none;   image: url(:/img/icon/mainWindow/play/PTZSpeedbackground.png);");
// No picture of its own: hides the pad picture that the parent's rule would also draw here.
inline const QString PTZ_CLEAR_STYLE = QStringLiteral("background-color:rgba(0,0,0,0);image: none;");
// Text colour is the 85 % white of COLOR_TEXT_PRIMARY; PTZ_LABEL_STYLE is the same at 12 px, so
// the difference in size alone sets titles apart from labels.
inline const QString PTZ_TITLE_STYLE = QStringLiteral("color:#D9FFFFFF; font-size:14px;");
inline const QString PTZ_LABEL_STYLE = QStringLiteral("color:#D9FFFFFF; font-size:12px;");

// Darkens whatever lies below by half, the same as COLOR_SHADE. The QLabel selector keeps the
// shade off children of other classes, which would otherwise paint a second layer of 50 % and look
// darker.
inline const QString LOGIN_SHADE_LABEL_STYLE = QStringLiteral(
    "QLabel {     background-color: rgba(0, 0, 0, 0.5);     border: none;     border-radius:0px;}");

// Chooser rows of the resolution and speed pop-ups
inline const QString CHOOSER_TOP_STYLE = QStringLiteral(
    "background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;border-top-left-radius:4px;"
    "border-top-right-radius:4px;font-size:14px;");
// Has no rounded corners: the top row rounds its upper corners and the bottom row its lower ones,
// so the stacked rows read as one block. More rows can be inserted with this rule. Each row has a
// full border, so two rows placed edge to edge show 1 + 1 = 2 px of line between them.
inline const QString CHOOSER_MIDDLE_STYLE =
    QStringLiteral("background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;font-size:14px;");
inline const QString CHOOSER_BOTTOM_STYLE = QStringLiteral(
    "background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;border-bottom-left-radius:4px;"
    "border-bottom-right-radius:4px;font-size:14px;");

// Page backgrounds: live and playback pages, message and device-management pages, playback panes
inline const QString LIVE_PAGE_STYLE = QStringLiteral("background-color:#242427;border:0px;");
// A reference to the same QString, not a copy, so editing LIVE_PAGE_STYLE changes both pages. To
// let them differ, turn this into a QString of its own and add it to AllRules(), which leaves
// references out because their target is already listed.
inline const QString& PLAYBACK_PAGE_STYLE = LIVE_PAGE_STYLE;
// The border has a colour but a width of 0, so no line is drawn; raising the width alone would
// make a #2D2D2E frame appear. It also cancels borders that would come down from a parent.
inline const QString MSG_PAGE_STYLE =
    QStringLiteral("background-color: #000000;border:0px solid #2D2D2E;border-radius:0px;");
inline const QString& DEVICE_MANAGE_PAGE_STYLE = MSG_PAGE_STYLE;
// rgb(55,55,55) is the decimal form of #373737, the value of COLOR_PLAYBACK_PANE.
// MSG_PLAYBACK_PANE_STYLE refers to this same string, so a change shows in both kinds of pane.
inline const QString PLAYBACK_PANE_STYLE = QStringLiteral("background-color:rgb(55,55,55);border:1px;");
inline const QString& MSG_PLAYBACK_PANE_STYLE = PLAYBACK_PANE_STYLE;

// ---------------------------------------------------------------------------------------------------
// Rules of each screen
// ---------------------------------------------------------------------------------------------------

// UI_MainLogin
inline const QString MAIN_LOGIN_FRAME_STYLE = QStringLiteral("border:1px solid #333333;border-radius:2px;");
// border:none is needed because MAIN_LOGIN_FRAME_STYLE has no selector and would otherwise draw
// its 1 px line around each text in the frame as well.
inline const QString MAIN_LOGIN_TEXT_12_STYLE = QStringLiteral("color:#FFFFFF;border:none;font-size:12px;");

// UI_LoginLast (the accent text and the 18 px text also serve UI_LoginNext)
inline const QString LOGIN_LAST_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border: 1px solid #333333;border-radius: 2px;");
// Three later names refer to this string: those of UI_LoginNext, UI_BeLogging and UI_DownloadApp.
// A new colour or size here changes all four screens at once. AllRules() lists it for push
// buttons, where it removes the frame and leaves coloured text.
inline const QString LOGIN_LAST_ACCENT_TEXT_STYLE =
    QStringLiteral("border:none;color:#FF801F;font-size:14px;");
inline const QString LOGIN_LAST_TEXT_18_STYLE = QStringLiteral("color:#FFFFFF;border:none;font-size:18px;");
inline const QString LOGIN_LAST_TEXT_16_STYLE = QStringLiteral("color:#FFFFFF;border:none;font-size:16px;");
inline const QString LOGIN_LAST_TEXT_14_STYLE = QStringLiteral("color:#FFFFFF;border:none;font-size:14px;");
// Sets nothing but the border, so colour, font and background still come from the parent's rules.
// It suits widgets that show a picture and need no text settings.
inline const QString LOGIN_LAST_NO_BORDER_STYLE = QStringLiteral("border:none;");

// UI_LoginNext
inline const QString LOGIN_NEXT_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;border-radius:2px;");
inline const QString& LOGIN_NEXT_ACCENT_TEXT_STYLE = LOGIN_LAST_ACCENT_TEXT_STYLE;
inline const QString& LOGIN_NEXT_TEXT_18_STYLE = LOGIN_LAST_TEXT_18_STYLE;

// UI_LoginInputLineEdit (the button rule also serves UI_Equipment and UI_LiveBar, the plain one
// UI_LoginTips)
inline const QString LOGIN_INPUT_BUTTON_STYLE = QStringLiteral("QPushButton{   border:none;}");
// Bare declarations, unlike LOGIN_INPUT_BUTTON_STYLE, so it isn't tied to a widget class and also
// reaches children. LOGIN_TIPS_NO_BORDER_STYLE refers to this string.
inline const QString LOGIN_INPUT_NO_BORDER_STYLE = QStringLiteral("   border:none;");

// UI_LoginTips
inline const QString LOGIN_TIPS_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:none;border-radius:2px;");
inline const QString LOGIN_TIPS_TEXT_STYLE = QStringLiteral("color:#CACACA;border:none;font-size:14px;");
inline const QString& LOGIN_TIPS_NO_BORDER_STYLE = LOGIN_INPUT_NO_BORDER_STYLE;

// UI_BeLogging
inline const QString BE_LOGGING_FRAME_STYLE =
    QStringLiteral("background-color:#FF1F1F1F;border:1px solid #333333;border-radius:2px;");
// Repeats the opaque fill of the frame, which makes the text's background match it exactly. No
// font size is given, so the size comes from the widget's font and can be set in code.
inline const QString BE_LOGGING_TEXT_STYLE =
    QStringLiteral("color:#D9FFFFFF;background-color:#FF1F1F1F;border:none;");
inline const QString& BE_LOGGING_ACCENT_TEXT_STYLE = LOGIN_LAST_ACCENT_TEXT_STYLE;

// UI_DownloadApp
inline const QString DOWNLOAD_APP_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;border-radius:2px;");
inline const QString DOWNLOAD_APP_TEXT_14_STYLE = QStringLiteral("color:#CCCCCC;border:none;font-size:14px;");
inline const QString DOWNLOAD_APP_TEXT_18_STYLE = QStringLiteral("color:#FFFFFF;border:none;font-size:18px;");
inline const QString& DOWNLOAD_APP_ACCENT_TEXT_STYLE = LOGIN_LAST_ACCENT_TEXT_STYLE;

// UI_VerificationCode
inline const QString VERIFICATION_CODE_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;border-radius:2px;");
inline const QString VERIFICATION_CODE_TEXT_16_STYLE =
    QStringLiteral("color:#FFFFFF;border:none;font-size:16px;");
// Uses the value of COLOR_ERROR at 14 px, the size of VERIFICATION_CODE_TEXT_14_STYLE, so one
// label can switch between an error and a normal text without changing its height.
inline const QString VERIFICATION_CODE_ERROR_STYLE =
    QStringLiteral("color:#EA0303;border:none;font-size:14px;");
inline const QString VERIFICATION_CODE_TEXT_14_STYLE =
    QStringLiteral("color:#CCCCCC;border:none;font-size:14px;");

// UI_CountryCode
inline const QString COUNTRY_CODE_BACKGROUND_STYLE = QStringLiteral("background-color:#1F1F1F;border:none;");

// UI_AccountMerge, UI_VersionLow and UI_ChangeLanguageTips (one frame each, four shared rules)
inline const QString ACCOUNT_MERGE_FRAME_STYLE = QStringLiteral("background: #1F1F1F;border-radius: 2px;");
// Equal in text to the frame rules before and after it, but a separate object: editing one of the
// three leaves the other two dialogs unchanged. The NOTICE_DIALOG rules below are truly shared and
// change all of them.
inline const QString VERSION_LOW_FRAME_STYLE = QStringLiteral("background: #1F1F1F;border-radius: 2px;");
inline const QString CHANGE_LANGUAGE_FRAME_STYLE = QStringLiteral("background: #1F1F1F;border-radius: 2px;");
inline const QString NOTICE_DIALOG_BACKGROUND_STYLE = QStringLiteral("border:none;background-color:#1F1F1F;");
inline const QString NOTICE_DIALOG_TEXT_14_STYLE =
    QStringLiteral("color: #A6FFFFFF;border:none;font-size:14px;");
inline const QString NOTICE_DIALOG_TEXT_16_STYLE =
    QStringLiteral("color: #D9FFFFFF;border:none;font-size:16px;");
// The outlined form of NOTICE_DIALOG_TEXT_14_STYLE, listed for push buttons. It sets no
// background, so the dialog's fill shows through and the 20 % white outline alone marks the
// button.
inline const QString NOTICE_DIALOG_BORDERED_TEXT_STYLE =
    QStringLiteral("color: #A6FFFFFF;border: 1px solid #33FFFFFF;border-radius: 2px;font-size:14px;");

// UI_UpgradeNotice
inline const QString UPGRADE_NOTICE_FRAME_STYLE =
    QStringLiteral("background-color:#FF1F1F1F;border:1px solid #333333;border-radius:2px;");
inline const QString UPGRADE_NOTICE_TITLE_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:none;font-size:16px;");
inline const QString UPGRADE_NOTICE_CONTENT_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:none;font-size:16px;");

// UI_MenuBar
inline const QString MENU_BAR_MENU_BUTTON_STYLE =
    QStringLiteral("border:none;font-size: 12px;color: #FFFFFF;");
inline const QString MENU_BAR_USER_NAME_STYLE = QStringLiteral("border:none;font-size: 12px;color: #FFFFFF;");

// UI_NetworkTips
inline const QString NETWORK_TIPS_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;");
inline const QString NETWORK_TIPS_TEXT_14_STYLE =
    QStringLiteral("color:#A6FFFFFF;border:none;font-size:14px;");
inline const QString NETWORK_TIPS_TEXT_16_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:none;font-size:16px;");
// Written without a selector, so it applies to the button and to anything created below it, a tool
// tip included. A button that needs the separate tool-tip look has to use the QPushButton{...}
// form with the tool-tip block, as DROPDOWN_BUTTON_STYLE does.
inline const QString NETWORK_TIPS_BUTTON_STYLE = QStringLiteral(
    "color:#A6FFFFFF;background-color:#1F1F1F; border:1px solid #333333;border-radius:2px;font-size:14px;");

// UI_Equipment
inline const QString& EQUIPMENT_BUTTON_STYLE = LOGIN_INPUT_BUTTON_STYLE;

// UI_DeviceTreeLabel (the line rule also serves UI_PTZ)
inline const QString DEVTREE_ROW_STYLE = QStringLiteral("background-color:#1C1C1E;border:none;");
// The mark is a filled label whose size comes from its geometry, since the rule gives none. The
// online state is shown by this and DEVTREE_ROW_ONLINE_TEXT_STYLE together, so both have to be
// switched when a device changes state.
inline const QString DEVTREE_ROW_ONLINE_MARK_STYLE =
    QStringLiteral("background-color:#17CC82;border:none;border-radius:2px;");
inline const QString DEVTREE_ROW_OFFLINE_MARK_STYLE =
    QStringLiteral("background-color:#ABABAB;border:none;border-radius:2px;");
inline const QString DEVTREE_ROW_ONLINE_TEXT_STYLE = QStringLiteral("color: #0CD166;font-size: 12px;");
inline const QString DEVTREE_ROW_OFFLINE_TEXT_STYLE = QStringLiteral("color: #ABABAB;font-size: 12px;");
// The fill is translucent: over the tree's #1C1C1E, 20 % of the accent and 80 % of the panel give
// about #49301E. Use it together with DEVTREE_ROW_NAME_SELECTED_STYLE, since the row and its name
// are styled separately.
inline const QString DEVTREE_ROW_SELECTED_STYLE =
    QStringLiteral(" background-color: #33FF801F; border: none;");
inline const QString DEVTREE_ROW_NAME_SELECTED_STYLE = QStringLiteral("  color: #FF801F;  font-size:12px;");
// Transparent instead of a fixed colour, so a deselected row shows the tree's own background
// again. DEVTREE_ROW_NAME_STYLE must be restored with it, or the name stays in the accent colour.
inline const QString DEVTREE_ROW_UNSELECTED_STYLE =
    QStringLiteral(" background-color: transparent; border: none;");
inline const QString DEVTREE_ROW_NAME_STYLE = QStringLiteral("  color: #D9FFFFFF;  font-size:12px;");
// Draws a separator through the border of an otherwise empty label, so the line's look depends on
// the label being made very thin. PTZ_LINE_STYLE refers to this string, and a change here alters
// the PTZ panel too.
inline const QString DEVTREE_ROW_LINE_STYLE = QStringLiteral("border:1px solid #333333;");

// UI_DeviceTreeEmpty
inline const QString DEVTREE_EMPTY_TEXT_STYLE = QStringLiteral("color:#A6FFFFFF;font-size:12px;border:none;");
inline const QString DEVTREE_EMPTY_HINT_STYLE = QStringLiteral("color:#A6FFFFFF;font-size:12px;border:none;");

// UI_EquipmentLineEdit
inline const QString EQUIPMENT_SEARCH_BUTTON_STYLE =
    QStringLiteral("border: none;margin-right: 2px;padding-right: 0;");

// UI_Live
inline const QString LIVE_PANE_STYLE =
    QStringLiteral("background-color:#1C1C1E; border:1px solid #2D2D2E; border-radius:0px;");
// The border keeps the 1 px of LIVE_PANE_STYLE and changes colour only. A thicker one would shrink
// the area inside the pane each time it gained focus and resize what is shown there.
inline const QString LIVE_PANE_FOCUSED_STYLE =
    QStringLiteral("background-color:#1C1C1E; border:1px solid #FF801F; border-radius:0px;");

// UI_LiveBar
inline const QString& LIVE_BAR_BUTTON_STYLE = LOGIN_INPUT_BUTTON_STYLE;

// UI_LiveTips (normal and compact pane sizes)
inline const QString LIVE_TIPS_BRAND_STYLE = QStringLiteral("color:#595959; border:none;font-size:18px;");
// The compact rules differ from the normal ones in size, not in colour: this text goes from 18 to
// 14 px and the title from 16 to 12 px. Qt does not choose between them by itself, so the code has
// to set the matching rule when a pane changes size.
inline const QString LIVE_TIPS_BRAND_COMPACT_STYLE =
    QStringLiteral("color:#595959; border:none;font-size:14px;");
inline const QString LIVE_TIPS_INDEX_STYLE = QStringLiteral("color:#595959; border:none;font-size:18px;");
inline const QString LIVE_TIPS_INDEX_COMPACT_STYLE =
    QStringLiteral("color:#595959; border:none;font-size:14px;");
inline const QString LIVE_TIPS_TITLE_STYLE = QStringLiteral("color:#D9FFFFFF; border:none;font-size:16px;");
inline const QString LIVE_TIPS_TITLE_COMPACT_STYLE =
    QStringLiteral("color:#D9FFFFFF; border:none;font-size:12px;");
inline const QString LIVE_TIPS_TIPS_STYLE = QStringLiteral("color:#A6FFFFFF; border:none;font-size:16px;");
// Shrinks the most among the texts, from 16 to 9 px, which leaves room for longer hints in a small
// pane.
inline const QString LIVE_TIPS_TIPS_COMPACT_STYLE =
    QStringLiteral("color:#A6FFFFFF; border:none;font-size:9px;");
inline const QString LIVE_TIPS_MASK_STYLE = QStringLiteral("color:#A6FFFFFF; border:none;font-size:14px;");
inline const QString LIVE_TIPS_MASK_COMPACT_STYLE =
    QStringLiteral("color:#A6FFFFFF; border:none;font-size:10px;");
// Minimum and maximum are equal, so a layout can't stretch or squeeze the button. In Qt's box
// model these limits cover the content without the border: 68 + 1 + 1 gives 70 px of width and 20
// + 1 + 1 gives 22 px of height. The zero padding leaves the full 68 px to the caption.
inline const QString LIVE_TIPS_RETRY_STYLE = QStringLiteral(
    "color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:14px;min-width:68px; "
    "max-width:68px;min-height:20px; max-height:20px;padding:0px;");
// The fixed size here is 60 + 2 = 62 px by 15 + 2 = 17 px with the border. Limits and font size
// belong together: a longer caption or a larger font is cut off instead of widening the button.
inline const QString LIVE_TIPS_RETRY_COMPACT_STYLE = QStringLiteral(
    "color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:9px;min-width:60px; "
    "max-width:60px;min-height:15px; max-height:15px;padding:0px;");

// UI_LiveLoading (the transparent background also serves UI_FlowTips)
inline const QString LIVE_LOADING_BACKGROUND_STYLE =
    QStringLiteral("background-color:transparent; border:none;");
inline const QString LIVE_LOADING_TEXT_STYLE = QStringLiteral("color:#D9FFFFFF;border:none;font-size:14px;");

// UI_LiveFlowBar
inline const QString LIVE_FLOW_BAR_BADGE_STYLE =
    QStringLiteral("background-color:#FF801F;border:none;border-radius:6px;");
// The transparent fill is needed because the frame rule has no selector and would paint its 10 %
// black behind the text a second time. Two layers cover 1 - 0.9 * 0.9 = 19 %, so the text would
// sit in a visibly darker box.
inline const QString LIVE_FLOW_BAR_TEXT_STYLE =
    QStringLiteral("background-color:rgba(0,0,0,0);color:#FFFFFF;font-size:12px;border:none;");
// Both colours are black with low alpha, 10 % inside and 20 % for the line, so the video behind
// the bar stays visible. Widgets within the bar need their own transparent fill and border:none,
// as LIVE_FLOW_BAR_TEXT_STYLE has.
inline const QString LIVE_FLOW_BAR_FRAME_STYLE =
    QStringLiteral("background-color:rgba(0,0,0,0.1);border:1px solid rgba(0,0,0,0.2);border-radius:2px;");

// UI_LivePlayExistTips
inline const QString LIVE_PLAY_EXIST_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;");
inline const QString LIVE_PLAY_EXIST_TEXT_14_STYLE =
    QStringLiteral("color:#A6FFFFFF;border:0px;font-size:14px;");
inline const QString LIVE_PLAY_EXIST_TEXT_16_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:0px;font-size:16px;");
inline const QString LIVE_PLAY_EXIST_BUTTON_STYLE =
    QStringLiteral("color:#A6FFFFFF;background-color:#1F1F1F; border:1px solid #333333;border-radius:2px;");

// UI_LiveReminder
inline const QString LIVE_REMINDER_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;");
// The fill, the value of COLOR_NOTICE_FRAME, shows around a picture that is smaller than the label
// and while no picture is set.
inline const QString LIVE_REMINDER_PHOTO_STYLE =
    QStringLiteral("background-color:#2D2C2C; border:1px solid #333333;");
inline const QString LIVE_REMINDER_TEXT_14_STYLE =
    QStringLiteral("color:#A6FFFFFF;border:0px;font-size:14px;");
inline const QString LIVE_REMINDER_TEXT_16_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:0px;font-size:16px;");
// A caption that may lie on top of a picture: its 40 % black fill keeps the light text readable on
// bright images while the image still shows through. Fill and line use the same colour, the value
// of COLOR_THUMB_LABEL.
inline const QString LIVE_REMINDER_THUMB_LABEL_STYLE = QStringLiteral(
    "color:#D9FFFFFF;font-size:11px;background-color:#66000000;border:1px solid "
    "#66000000;border-radius:2px;");

// UI_FullScreenTips (the same look serves UI_IntercomTips; UI_PTZTips shares the panel)
inline const QString FULL_SCREEN_TIPS_PANEL_STYLE =
    QStringLiteral("background-color:rgba(0,0,0,0.4);border:1px solid #333333;border-radius:2px;");
inline const QString FULL_SCREEN_TIPS_TEXT_STYLE =
    QStringLiteral("color:#FFFFFF;font-size:22px;border:none;");

// UI_IntercomTips
inline const QString& INTERCOM_TIPS_PANEL_STYLE = FULL_SCREEN_TIPS_PANEL_STYLE;
inline const QString& INTERCOM_TIPS_TEXT_STYLE = FULL_SCREEN_TIPS_TEXT_STYLE;

// UI_PTZTips
inline const QString& PTZ_TIPS_PANEL_STYLE = FULL_SCREEN_TIPS_PANEL_STYLE;
// Separate from FULL_SCREEN_TIPS_TEXT_STYLE because its text is 16 px instead of 22 px; the panel
// behind it remains the shared one.
inline const QString PTZ_TIPS_TEXT_STYLE = QStringLiteral("color:#FFFFFF;font-size:16px;border:none;");

// UI_PTZ
inline const QString& PTZ_LINE_STYLE = DEVTREE_ROW_LINE_STYLE;

// UI_OneKeyAlarm
inline const QString ONE_KEY_ALARM_FRAME_STYLE =
    QStringLiteral("background-color:#FF1F1F1F;border:1px solid #333333;border-radius:2px;");
inline const QString ONE_KEY_ALARM_TEXT_14_STYLE =
    QStringLiteral("color:#A6FFFFFF;border:none;font-size:14px;");
inline const QString ONE_KEY_ALARM_TEXT_16_STYLE =
    QStringLiteral("color:#D9FFFFFF;border:none;font-size:16px;");

// UI_PlaybackBar
inline const QString PLAYBACK_BAR_TEXT_STYLE = QStringLiteral("color: #D9FFFFFF;font-size:16px;");
// Fills with #1A1A1A, the value of COLOR_POPUP. The zero border cancels a line inherited from the
// page, and the radius of 5 px shows only where the panel's parent has a different colour.
inline const QString PLAYBACK_BAR_PANEL_STYLE =
    QStringLiteral("background-color: #1A1A1A;border:0px;border-radius:5px;");

// UI_PlaybackTips
inline const QString PLAYBACK_TIPS_BORDERED_TEXT_STYLE =
    QStringLiteral("color:#CCCCCC; border:1px solid #666666;border-radius:2px;font-size:14px;");
inline const QString PLAYBACK_TIPS_TEXT_STYLE = QStringLiteral("color:#CCCCCC; border:none;font-size:16px;");
inline const QString PLAYBACK_TIPS_TITLE_STYLE =
    QStringLiteral("color:#D9FFFFFF;font-size:16px;border:none;");
inline const QString PLAYBACK_TIPS_TEXT_14_STYLE =
    QStringLiteral("color:#A6FFFFFF;font-size:14px;border:none;");

// UI_VodEmpty
inline const QString VOD_EMPTY_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px #666666 solid;");
// The outlined button uses 20 % white, while the frame around it uses solid #666666. On a lighter
// background the button's outline changes with it and the frame's does not.
inline const QString VOD_EMPTY_BORDERED_TEXT_STYLE =
    QStringLiteral("color:#A6FFFFFF;border:1px solid #33FFFFFF;border-radius:2px;font-size:14px;");
inline const QString VOD_EMPTY_TEXT_14_STYLE = QStringLiteral("color:#A6FFFFFF;font-size:14px;");
inline const QString VOD_EMPTY_TEXT_16_STYLE = QStringLiteral("color:#D9FFFFFF;font-size:16px;");
inline const QString VOD_EMPTY_LINE_STYLE = QStringLiteral("border:1px solid #33FFFFFF;");

// UI_FlowTips
inline const QString FLOW_TIPS_BORDERED_TEXT_STYLE = QStringLiteral(
    "color:#A6FFFFFF;background-color:transparent;border:1px solid "
    "#333333;border-radius:2px;font-size:16px;");
// The transparent background lets the loading text stand on whatever pane lies below without a box
// around it. The title and pause rules do the same with the dimmer 65 % white.
inline const QString FLOW_TIPS_LOADING_STYLE =
    QStringLiteral("color:#D9FFFFFF;background-color:transparent;border:none;font-size:16px;");
inline const QString FLOW_TIPS_TITLE_STYLE =
    QStringLiteral("color:#A6FFFFFF;background-color:transparent;border:none;font-size:16px;");
inline const QString FLOW_TIPS_PAUSE_STYLE =
    QStringLiteral("color:#A6FFFFFF;background-color:transparent;border:none;font-size:16px;");
inline const QString FLOW_TIPS_FRAME_STYLE =
    QStringLiteral("background-color:#FF1F1F1F;border:1px solid #333333;border-radius:2px;");
// The same string as the live loading screen uses, so giving either of them a visible background
// affects both.
inline const QString& FLOW_TIPS_BACKGROUND_STYLE = LIVE_LOADING_BACKGROUND_STYLE;

// UI_DeleteMsgWidget
inline const QString DELETE_MSG_FRAME_STYLE =
    QStringLiteral("background-color:#1F1F1F;border:1px #333333 solid;");
inline const QString DELETE_MSG_TEXT_STYLE = QStringLiteral("color:#CCCCCC;");
inline const QString DELETE_MSG_TITLE_STYLE = QStringLiteral("color:#FFFFFF;");
// The QPushButton selector confines the accent fill to buttons. No font size is set in this or the
// two text rules before it, so the widgets' own fonts decide the size.
inline const QString DELETE_MSG_CONFIRM_STYLE = QStringLiteral(
    "QPushButton{color:#FFFFFF;background-color:#FF801F;border:1px solid #333333;border-radius:2px;}");

// UI_MsgTips
inline const QString MSG_TIPS_BORDERED_TEXT_STYLE =
    QStringLiteral("color:#CCCCCC; border:1px solid #333333;border-radius:2px;font-size:16px;");
inline const QString MSG_TIPS_TEXT_STYLE = QStringLiteral("color:#CCCCCC;font-size:16px;");

// UI_MsgView
inline const QString MSG_VIEW_TILE_STYLE =
    QStringLiteral("background-color: #1C1C1E;border:1px solid #2D2D2E;border-radius:2px;");
inline const QString MSG_VIEW_PICTURE_STYLE = QStringLiteral("border:1px solid #2D2D2E;");
// A radius of 4 px turns a label of 8 by 8 px into a full circle; a larger label becomes a rounded
// square. The string ends without a semicolon, so one has to be added before joining further
// declarations to it.
inline const QString MSG_VIEW_UNREAD_MARK_STYLE =
    QStringLiteral("background-color:#FF2222;border:none;border-radius:4px");
inline const QString MSG_VIEW_TIME_STYLE = QStringLiteral("color:#9BA2AB;border:none;font-size:12px;");
inline const QString MSG_VIEW_TITLE_STYLE = QStringLiteral("color:#D9FFFFFF;border:none;font-size:14px;");

// UI_MsgVideo
inline const QString MSG_VIDEO_BACKGROUND_STYLE = QStringLiteral("background-color:#1F1F1F;");
inline const QString MSG_VIDEO_TITLE_STYLE = QStringLiteral("color:#D9FFFFFF; font-size: 16px;");
// The left margin belongs to the label's own box: the text starts 14 px inside the widget, and the
// layout needs no extra spacing for the indent.
inline const QString MSG_VIDEO_TEXT_STYLE =
    QStringLiteral("margin-left: 14px; color: #D9FFFFFF; font-size: 14px; ");
inline const QString MSG_VIDEO_TIME_STYLE = QStringLiteral("color: #9BA2AB; font-size: 12px;");

// UI_PageWidget
inline const QString PAGE_WIDGET_BUTTON_STYLE =
    QStringLiteral("background-color:#000000;border:1px solid #2D2D2E;border-radius:2px;");
inline const QString PAGE_WIDGET_EDIT_STYLE = QStringLiteral(
    "background-color:#000000;color:#D9FFFFFF;border:1px solid #2D2D2E;border-radius:2px;font-size:16px;");

// UI_DevInfoCard (the first online badge and the one set on every update draw the same)
inline const QString DEV_CARD_STYLE = QStringLiteral("background: #1C1C1E;border:none;border-radius: 2px;");
inline const QString DEV_CARD_PANEL_STYLE = QStringLiteral("background: #1C1C1E;border:none;");
// Black behind the media area, so a picture with other proportions than the area gets black bars
// and not the card's #1C1C1E. Further declarations can't be appended without a semicolon first.
inline const QString DEV_CARD_MEDIA_STYLE = QStringLiteral("background: #000000;border:none");
inline const QString DEV_CARD_NAME_STYLE = QStringLiteral("font-size: 14px;color: #FFFFFF;border:none");
inline const QString DEV_CARD_TYPE_STYLE =
    QStringLiteral("font-size: 12px;color: rgba(255,255,255,0.65);border:none");
// The eight-digit colours are the translucent green of the next rule in another notation: 0x1A is
// about 10 % and 0x80 about 50 %. When the badge's look changes, both strings must be edited, or
// the badge changes shade at the first update.
inline const QString DEV_CARD_STATE_INITIAL_STYLE = QStringLiteral(
    "background: #1A0CD166;border: 0.5px solid #800CD166;border-radius: 1px;font-weight: 400;font-size: "
    "12px; "
    "color: #0CD166;");
inline const QString DEV_CARD_ONLINE_STYLE = QStringLiteral(
    "background: rgba(12,209,102,0.1);border: 0.5px solid rgba(12,209,102,0.5);border-radius: 1px;"
    "font-weight: 400;font-size: 12px; color: #0CD166;");
// Same measures, weight and size as the online badge with grey in place of green, so a state
// change recolours the badge without resizing it. The caption is not part of the rule and has to
// be set separately.
inline const QString DEV_CARD_OFFLINE_STYLE = QStringLiteral(
    "background: rgba(171,171,171,0.1);border: 0.5px solid rgba(171,171,171,0.5);border-radius: 1px;"
    "font-weight: 400; font-size: 12px; color: #ABABAB;");

// UI_ProgressCircle
inline const QString PROGRESS_CIRCLE_TEXT_STYLE =
    QStringLiteral("font-weight: 700; font-size: 24px; color: #D9FFFFFF;");

// UI_RebootPopupWindow
inline const QString REBOOT_POPUP_BACKGROUND_STYLE = QStringLiteral("border:none;background-color:#1F1F1F;");
inline const QString REBOOT_POPUP_FRAME_STYLE =
    QStringLiteral("background: #1F1F1F;border:none;border-radius: 2px;");
// The reboot rules have the same text as the matching NOTICE_DIALOG rules but are separate
// strings, so restyling the notice dialogs leaves this one as it is.
inline const QString REBOOT_POPUP_TEXT_14_STYLE =
    QStringLiteral("color: #A6FFFFFF;border:none;font-size:14px;");
inline const QString REBOOT_POPUP_TEXT_16_STYLE =
    QStringLiteral("color: #D9FFFFFF;border:none;font-size:16px;");
inline const QString REBOOT_POPUP_BORDERED_TEXT_STYLE =
    QStringLiteral("color: #A6FFFFFF;border: 1px solid #33FFFFFF;border-radius: 2px;font-size:14px;");

// UI_RebootProgressWidget
inline const QString REBOOT_PROGRESS_BACKGROUND_STYLE = QStringLiteral("background: #1F1F1F;");
inline const QString REBOOT_PROGRESS_TEXT_STYLE =
    QStringLiteral("font-size: 14px; color: rgba(255,255,255,0.65);");

// UI_AboutUs
inline const QString ABOUT_CLOSE_STYLE = QStringLiteral("border:none;background-color:#1F1F1F;");
inline const QString ABOUT_BACKGROUND_STYLE = QStringLiteral("background:#1F1F1F;");
inline const QString ABOUT_TITLE_STYLE = QStringLiteral("font-weight: 500;font-size: 16px;color: #FFFFFF;");
inline const QString ABOUT_COMPANY_STYLE =
    QStringLiteral("opacity: 0.65;font-weight: 400;font-size: 14px;color: #FFFFFF;");
inline const QString ABOUT_VERSION_STYLE =
    QStringLiteral("opacity: 0.65;font-weight: 400;font-size: 14px;color: #FFFFFF;");
// Makes a push button look like a link: underlined blue text, no border and the dialog's own fill.
// The look opens nothing; that needs a click handler. The agreement link has an equal but separate
// string.
inline const QString ABOUT_PRIVACY_LINK_STYLE = QStringLiteral(
    "text-decoration:underline;font-weight: 400;font-size: 14px;color: "
    "#769FFF;border:none;background:#1F1F1F;");
inline const QString ABOUT_AGREEMENT_LINK_STYLE = QStringLiteral(
    "text-decoration:underline;font-weight: 400;font-size: 14px;color: "
    "#769FFF;border:none;background:#1F1F1F;");
inline const QString ABOUT_LINE_STYLE = QStringLiteral("border: 1px solid #333333;");

// UI_SystemSetting
inline const QString SYSTEM_SETTING_WARNING_STYLE =
    QStringLiteral("font-size: 12px;color: #FFEA0303;border:none;");

#undef KVS_THEME_TOOLTIP_BLOCK

// ---------------------------------------------------------------------------------------------------
// Every rule above (aliases excepted) with the kind of widget it is meant for.
// ---------------------------------------------------------------------------------------------------
namespace ThemeStyles {

// Tells a reader of the table which kind of widget to try a rule on; Qt doesn't see this value.
// The names must be valid after "Target::", because the table's macro builds the value from the
// bare word given to it. A rule for another kind of widget needs a new entry here first.
enum class Target {
    Widget,
    Label,
    PushButton,
    LineEdit,
    ComboBox,
    TreeView,
    TableView,
    ScrollBar,
    ScrollArea,
    Calendar
};

// One row of the table, with no ownership: both pointers refer to data that exists for the whole
// program run, so rows can be copied freely. The macro in AllRules() fills the fields by position,
// so changing their order means changing the macro too.
struct Rule {
    // Points to a string literal made from the constant's identifier, so renaming a constant
    // changes this text as well. Code that looks up rules by name would have to follow.
    const char* name;
    // The address of the constant itself, not a copy of the text. It is never null in the table,
    // and since the constants are inline variables it is the same address in every source file of
    // the program.
    const QString* value;
    // Chosen by hand for each row and not checked against the rule's text. A rule with a selector
    // such as QLineEdit{...} has no effect on a widget of another class.
    Target target;
};

// Builds the table on the first call and returns the same one afterwards; the language makes that
// first call thread-safe. Being an inline function, it shares one table across all source files. A
// new rule has to be added by hand, as the compiler does not report a missing one. References are
// left out, since they would list the same string twice. Finding a rule by name means going
// through the rows.
inline const QVector<Rule>& AllRules() {
// Takes the name and the address from one word, so the two can't drift apart.
// KVS_THEME_RULE(COMBO_STYLE, ComboBox) becomes Rule { "COMBO_STYLE", &COMBO_STYLE,
// Target::ComboBox }. A misspelt constant or widget kind stops the build. The parameter is
// lower-case "target", so the type name Target in the expansion is left alone.
#define KVS_THEME_RULE(name, target) \
    Rule { #name, &name, Target::target }
    // Rows mostly follow the order of the definitions above, with a few exceptions such as
    // PTZ_ARROW_STYLE, so positions shouldn't be used as identifiers. Storing addresses means the
    // strings are read only when a caller follows the pointer.
    static const QVector<Rule> rules{
        KVS_THEME_RULE(TOOLTIP_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_PRIMARY_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_SECONDARY_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_LOGIN_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_CODE_WAIT_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_CODE_READY_STYLE, PushButton),
        KVS_THEME_RULE(LINE_EDIT_LOGIN_STYLE, LineEdit),
        KVS_THEME_RULE(LINE_EDIT_CODE_STYLE, LineEdit),
        KVS_THEME_RULE(LINE_EDIT_SEARCH_STYLE, LineEdit),
        KVS_THEME_RULE(COMBO_STYLE, ComboBox),
        KVS_THEME_RULE(DROPDOWN_FRAME_STYLE, PushButton),
        KVS_THEME_RULE(DROPDOWN_FRAME_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(DROPDOWN_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(DATE_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(COUNTRY_TABLE_STYLE, TableView),
        KVS_THEME_RULE(COUNTRY_SCROLLBAR_STYLE, ScrollBar),
        KVS_THEME_RULE(DEVICE_TREE_STYLE, TreeView),
        KVS_THEME_RULE(TREE_HSCROLL_STYLE, ScrollBar),
        KVS_THEME_RULE(TREE_VSCROLL_STYLE, ScrollBar),
        KVS_THEME_RULE(DEVICE_TREE_TEXT_STYLE, Label),
        KVS_THEME_RULE(DEVICE_TREE_FRAME_STYLE, Widget),
        KVS_THEME_RULE(DIALOG_SCROLL_STYLE, ScrollArea),
        KVS_THEME_RULE(CALENDAR_STYLE, Calendar),
        KVS_THEME_RULE(BUTTON_EDIT_PATH_STYLE, PushButton),
        KVS_THEME_RULE(BUTTON_OPEN_PATH_STYLE, PushButton),
        KVS_THEME_RULE(TAB_LIVE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_LIVE_ACTIVE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_PLAYBACK_STYLE, PushButton),
        KVS_THEME_RULE(TAB_PLAYBACK_ACTIVE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_MESSAGE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_MESSAGE_ACTIVE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_DEVICE_STYLE, PushButton),
        KVS_THEME_RULE(TAB_DEVICE_ACTIVE_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_PAD_STYLE, Widget),
        KVS_THEME_RULE(PTZ_ARROW_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_PAD_UP_STYLE, Widget),
        KVS_THEME_RULE(PTZ_PAD_DOWN_STYLE, Widget),
        KVS_THEME_RULE(PTZ_PAD_LEFT_STYLE, Widget),
        KVS_THEME_RULE(PTZ_PAD_RIGHT_STYLE, Widget),
        KVS_THEME_RULE(PTZ_SPEED_LOW_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_LOW_SELECTED_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_MID_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_MID_SELECTED_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_HIGH_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_HIGH_SELECTED_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_RESET_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_SPEED_AREA_STYLE, Widget),
        KVS_THEME_RULE(PTZ_CLEAR_STYLE, PushButton),
        KVS_THEME_RULE(PTZ_TITLE_STYLE, Label),
        KVS_THEME_RULE(PTZ_LABEL_STYLE, Label),
        KVS_THEME_RULE(LOGIN_SHADE_LABEL_STYLE, Label),
        KVS_THEME_RULE(CHOOSER_TOP_STYLE, PushButton),
        KVS_THEME_RULE(CHOOSER_MIDDLE_STYLE, PushButton),
        KVS_THEME_RULE(CHOOSER_BOTTOM_STYLE, PushButton),
        KVS_THEME_RULE(LIVE_PAGE_STYLE, Widget),
        KVS_THEME_RULE(MSG_PAGE_STYLE, Widget),
        KVS_THEME_RULE(PLAYBACK_PANE_STYLE, Widget),
        KVS_THEME_RULE(MAIN_LOGIN_FRAME_STYLE, Widget),
        KVS_THEME_RULE(MAIN_LOGIN_TEXT_12_STYLE, Label),
        KVS_THEME_RULE(LOGIN_LAST_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LOGIN_LAST_ACCENT_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(LOGIN_LAST_TEXT_18_STYLE, Label),
        KVS_THEME_RULE(LOGIN_LAST_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(LOGIN_LAST_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(LOGIN_LAST_NO_BORDER_STYLE, Label),
        KVS_THEME_RULE(LOGIN_NEXT_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LOGIN_INPUT_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(LOGIN_INPUT_NO_BORDER_STYLE, Label),
        KVS_THEME_RULE(LOGIN_TIPS_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LOGIN_TIPS_TEXT_STYLE, Label),
        KVS_THEME_RULE(BE_LOGGING_FRAME_STYLE, Widget),
        KVS_THEME_RULE(BE_LOGGING_TEXT_STYLE, Label),
        KVS_THEME_RULE(DOWNLOAD_APP_FRAME_STYLE, Widget),
        KVS_THEME_RULE(DOWNLOAD_APP_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(DOWNLOAD_APP_TEXT_18_STYLE, Label),
        KVS_THEME_RULE(VERIFICATION_CODE_FRAME_STYLE, Widget),
        KVS_THEME_RULE(VERIFICATION_CODE_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(VERIFICATION_CODE_ERROR_STYLE, Label),
        KVS_THEME_RULE(VERIFICATION_CODE_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(COUNTRY_CODE_BACKGROUND_STYLE, Widget),
        KVS_THEME_RULE(ACCOUNT_MERGE_FRAME_STYLE, Widget),
        KVS_THEME_RULE(VERSION_LOW_FRAME_STYLE, Widget),
        KVS_THEME_RULE(CHANGE_LANGUAGE_FRAME_STYLE, Widget),
        KVS_THEME_RULE(NOTICE_DIALOG_BACKGROUND_STYLE, PushButton),
        KVS_THEME_RULE(NOTICE_DIALOG_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(NOTICE_DIALOG_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(NOTICE_DIALOG_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(UPGRADE_NOTICE_FRAME_STYLE, Widget),
        KVS_THEME_RULE(UPGRADE_NOTICE_TITLE_STYLE, Label),
        KVS_THEME_RULE(UPGRADE_NOTICE_CONTENT_STYLE, Label),
        KVS_THEME_RULE(MENU_BAR_MENU_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(MENU_BAR_USER_NAME_STYLE, PushButton),
        KVS_THEME_RULE(NETWORK_TIPS_FRAME_STYLE, Widget),
        KVS_THEME_RULE(NETWORK_TIPS_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(NETWORK_TIPS_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(NETWORK_TIPS_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(DEVTREE_ROW_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_ONLINE_MARK_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_OFFLINE_MARK_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_ONLINE_TEXT_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_OFFLINE_TEXT_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_SELECTED_STYLE, Widget),
        KVS_THEME_RULE(DEVTREE_ROW_NAME_SELECTED_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_UNSELECTED_STYLE, Widget),
        KVS_THEME_RULE(DEVTREE_ROW_NAME_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_ROW_LINE_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_EMPTY_TEXT_STYLE, Label),
        KVS_THEME_RULE(DEVTREE_EMPTY_HINT_STYLE, Label),
        KVS_THEME_RULE(EQUIPMENT_SEARCH_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(LIVE_PANE_STYLE, Widget),
        KVS_THEME_RULE(LIVE_PANE_FOCUSED_STYLE, Widget),
        KVS_THEME_RULE(LIVE_TIPS_BRAND_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_BRAND_COMPACT_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_INDEX_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_INDEX_COMPACT_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_TITLE_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_TITLE_COMPACT_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_TIPS_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_TIPS_COMPACT_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_MASK_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_MASK_COMPACT_STYLE, Label),
        KVS_THEME_RULE(LIVE_TIPS_RETRY_STYLE, PushButton),
        KVS_THEME_RULE(LIVE_TIPS_RETRY_COMPACT_STYLE, PushButton),
        KVS_THEME_RULE(LIVE_LOADING_BACKGROUND_STYLE, Widget),
        KVS_THEME_RULE(LIVE_LOADING_TEXT_STYLE, Label),
        KVS_THEME_RULE(LIVE_FLOW_BAR_BADGE_STYLE, Label),
        KVS_THEME_RULE(LIVE_FLOW_BAR_TEXT_STYLE, Label),
        KVS_THEME_RULE(LIVE_FLOW_BAR_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LIVE_PLAY_EXIST_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LIVE_PLAY_EXIST_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(LIVE_PLAY_EXIST_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(LIVE_PLAY_EXIST_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(LIVE_REMINDER_FRAME_STYLE, Widget),
        KVS_THEME_RULE(LIVE_REMINDER_PHOTO_STYLE, Label),
        KVS_THEME_RULE(LIVE_REMINDER_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(LIVE_REMINDER_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(LIVE_REMINDER_THUMB_LABEL_STYLE, Label),
        KVS_THEME_RULE(FULL_SCREEN_TIPS_PANEL_STYLE, Widget),
        KVS_THEME_RULE(FULL_SCREEN_TIPS_TEXT_STYLE, Label),
        KVS_THEME_RULE(PTZ_TIPS_TEXT_STYLE, Label),
        KVS_THEME_RULE(ONE_KEY_ALARM_FRAME_STYLE, Widget),
        KVS_THEME_RULE(ONE_KEY_ALARM_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(ONE_KEY_ALARM_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(PLAYBACK_BAR_TEXT_STYLE, Label),
        KVS_THEME_RULE(PLAYBACK_BAR_PANEL_STYLE, Widget),
        KVS_THEME_RULE(PLAYBACK_TIPS_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(PLAYBACK_TIPS_TEXT_STYLE, Label),
        KVS_THEME_RULE(PLAYBACK_TIPS_TITLE_STYLE, Label),
        KVS_THEME_RULE(PLAYBACK_TIPS_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(VOD_EMPTY_FRAME_STYLE, Widget),
        KVS_THEME_RULE(VOD_EMPTY_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(VOD_EMPTY_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(VOD_EMPTY_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(VOD_EMPTY_LINE_STYLE, Label),
        KVS_THEME_RULE(FLOW_TIPS_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(FLOW_TIPS_LOADING_STYLE, Label),
        KVS_THEME_RULE(FLOW_TIPS_TITLE_STYLE, Label),
        KVS_THEME_RULE(FLOW_TIPS_PAUSE_STYLE, Label),
        KVS_THEME_RULE(FLOW_TIPS_FRAME_STYLE, Widget),
        KVS_THEME_RULE(DELETE_MSG_FRAME_STYLE, Widget),
        KVS_THEME_RULE(DELETE_MSG_TEXT_STYLE, Label),
        KVS_THEME_RULE(DELETE_MSG_TITLE_STYLE, Label),
        KVS_THEME_RULE(DELETE_MSG_CONFIRM_STYLE, PushButton),
        KVS_THEME_RULE(MSG_TIPS_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(MSG_TIPS_TEXT_STYLE, Label),
        KVS_THEME_RULE(MSG_VIEW_TILE_STYLE, Widget),
        KVS_THEME_RULE(MSG_VIEW_PICTURE_STYLE, Label),
        KVS_THEME_RULE(MSG_VIEW_UNREAD_MARK_STYLE, Label),
        KVS_THEME_RULE(MSG_VIEW_TIME_STYLE, Label),
        KVS_THEME_RULE(MSG_VIEW_TITLE_STYLE, Label),
        KVS_THEME_RULE(MSG_VIDEO_BACKGROUND_STYLE, Widget),
        KVS_THEME_RULE(MSG_VIDEO_TITLE_STYLE, Label),
        KVS_THEME_RULE(MSG_VIDEO_TEXT_STYLE, Label),
        KVS_THEME_RULE(MSG_VIDEO_TIME_STYLE, Label),
        KVS_THEME_RULE(PAGE_WIDGET_BUTTON_STYLE, PushButton),
        KVS_THEME_RULE(PAGE_WIDGET_EDIT_STYLE, LineEdit),
        KVS_THEME_RULE(DEV_CARD_STYLE, Widget),
        KVS_THEME_RULE(DEV_CARD_PANEL_STYLE, Widget),
        KVS_THEME_RULE(DEV_CARD_MEDIA_STYLE, Widget),
        KVS_THEME_RULE(DEV_CARD_NAME_STYLE, Label),
        KVS_THEME_RULE(DEV_CARD_TYPE_STYLE, Label),
        KVS_THEME_RULE(DEV_CARD_STATE_INITIAL_STYLE, Label),
        KVS_THEME_RULE(DEV_CARD_ONLINE_STYLE, Label),
        KVS_THEME_RULE(DEV_CARD_OFFLINE_STYLE, Label),
        KVS_THEME_RULE(PROGRESS_CIRCLE_TEXT_STYLE, Label),
        KVS_THEME_RULE(REBOOT_POPUP_BACKGROUND_STYLE, PushButton),
        KVS_THEME_RULE(REBOOT_POPUP_FRAME_STYLE, Widget),
        KVS_THEME_RULE(REBOOT_POPUP_TEXT_14_STYLE, Label),
        KVS_THEME_RULE(REBOOT_POPUP_TEXT_16_STYLE, Label),
        KVS_THEME_RULE(REBOOT_POPUP_BORDERED_TEXT_STYLE, PushButton),
        KVS_THEME_RULE(REBOOT_PROGRESS_BACKGROUND_STYLE, Widget),
        KVS_THEME_RULE(REBOOT_PROGRESS_TEXT_STYLE, Label),
        KVS_THEME_RULE(ABOUT_CLOSE_STYLE, PushButton),
        KVS_THEME_RULE(ABOUT_BACKGROUND_STYLE, Widget),
        KVS_THEME_RULE(ABOUT_TITLE_STYLE, Label),
        KVS_THEME_RULE(ABOUT_COMPANY_STYLE, Label),
        KVS_THEME_RULE(ABOUT_VERSION_STYLE, Label),
        KVS_THEME_RULE(ABOUT_PRIVACY_LINK_STYLE, PushButton),
        KVS_THEME_RULE(ABOUT_AGREEMENT_LINK_STYLE, PushButton),
        KVS_THEME_RULE(ABOUT_LINE_STYLE, Label),
        KVS_THEME_RULE(SYSTEM_SETTING_WARNING_STYLE, Label),
    };
#undef KVS_THEME_RULE
    // Returned by const reference, so callers can't alter the shared table and no copy is made.
    // The reference stays valid until static objects are destroyed at exit.
    return rules;
}

}  // namespace ThemeStyles
