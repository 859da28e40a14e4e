// The theme's style sheets: each one parses in Qt without a warning, uses only Qt's selectors,
// sub-controls and properties, takes its colours from the palette, and draws the colours it names.

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "Common/Constants.h"
#include "TestSupport.h"

namespace {

// Warnings and errors that Qt reports while the capture is active.
class MessageCapture {
public:
    // The list is shared by all captures, so it is emptied before the handler goes in; otherwise
    // the texts of an earlier test would count against this one. The handler that was active is
    // kept for the destructor.
    MessageCapture() {
        messages().clear();
        previous_ = qInstallMessageHandler(&MessageCapture::handler);
    }
    // Puts the earlier handler back, so captures must end in the reverse order of their start. A
    // scoped object gives that order even when a test leaves its block early.
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    // Returns the list by value, so the result stays valid after the capture ends and after a
    // later capture empties the shared list.
    QStringList taken() const { return messages(); }

private:
    // Qt's message handler is a plain function without a user pointer, so the list has to be
    // reachable from a static function. One capture inside another would therefore empty the outer
    // one's list.
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    // Debug and info texts are dropped. Nothing is passed on to the previous handler, so a
    // captured warning does not reach the test log unless the test prints it.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) messages() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// Builds a widget of the class the rule is meant for, with enough content that rows, branches and
// scroll bars are there to be styled. The caller owns the result; `sheet` matters just for the
// direction of a scroll bar.
std::unique_ptr<QWidget> makeTarget(ThemeStyles::Target target, const QString& sheet) {
    using ThemeStyles::Target;
    switch (target) {
        case Target::Label:
            return std::make_unique<QLabel>(QStringLiteral("Label"));
        case Target::PushButton:
            return std::make_unique<QPushButton>(QStringLiteral("Button"));
        case Target::LineEdit:
            return std::make_unique<QLineEdit>(QStringLiteral("Text"));
        case Target::ComboBox: {
            auto combo = std::make_unique<QComboBox>();
            // The combo box takes ownership of the view, so it is not deleted here.
            combo->setView(new QListView);
            combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
            return combo;
        }
        case Target::TreeView: {
            auto tree = std::make_unique<QTreeWidget>();
            // One top-level item has a child and the other has none, so the tree has both a closed
            // branch with children and a plain row.
            auto* parent = new QTreeWidgetItem(tree.get(), {QStringLiteral("Recorder")});
            new QTreeWidgetItem(parent, {QStringLiteral("Channel")});
            new QTreeWidgetItem(tree.get(), {QStringLiteral("Camera")});
            return tree;
        }
        case Target::TableView: {
            // Thirty rows are far taller than the 120 pixels used by parsesWithoutWarning, so the
            // table also needs its vertical scroll bar.
            auto table = std::make_unique<QTableWidget>(30, 1);
            for (int row = 0; row < 30; ++row)
                table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("+%1").arg(row)));
            // A selected row brings the rule's selected colours into the drawing.
            table->selectRow(1);
            return table;
        }
        case Target::ScrollBar: {
            // The target does not tell the direction, so it is read from the sheet text. A sheet
            // that names both directions gets a horizontal bar, and one that names neither gets a
            // vertical bar.
            const bool horizontal = sheet.contains(QLatin1String(":horizontal"));
            auto bar = std::make_unique<QScrollBar>(horizontal ? Qt::Horizontal : Qt::Vertical);
            bar->setRange(0, 100);
            return bar;
        }
        case Target::ScrollArea: {
            auto area = std::make_unique<QScrollArea>();
            // Forty lines are taller than the viewport, which makes the area scroll. setWidget()
            // hands the label over to the area.
            auto* content = new QLabel(QStringLiteral("Line\n").repeated(40));
            area->setWidget(content);
            return area;
        }
        case Target::Calendar:
            return std::make_unique<QCalendarWidget>();
        case Target::Widget:
            break;
    }
    // Plain widgets come here through the break, and so would a target value that has no case of
    // its own.
    return std::make_unique<QWidget>();
}

// Draws `widget` (given the size) over a host filled with `ground` and returns the picture.
QImage renderOver(QWidget* widget, const QColor& ground, const QSize& size = QSize(120, 40)) {
    QWidget host;
    // The host paints its palette's Window colour by itself, which gives translucent rules a known
    // ground to blend with.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, ground);
    host.setPalette(palette);
    host.resize(size);
    // The parent comes first because the geometry that follows is relative to it. The widget
    // covers the whole picture, so (60, 20) is its centre at the default size.
    widget->setParent(&host);
    widget->setGeometry(QRect(QPoint(0, 0), size));
    host.ensurePolished();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; filling it makes the spots that nothing paints equal to
    // the ground.
    image.fill(ground);
    host.render(&image);
    // The host dies at the end of this function and would delete its children. The widgets passed
    // in live on the stack or in a unique_ptr, so they must be detached first.
    widget->setParent(nullptr);
    return image;
}

// Computes the colour that `top` leaves on an opaque `ground`, channel by channel. For #33FF801F
// over black, alpha is 51/255 = 0.2, so the result is 255 * 0.2 = 51, 128 * 0.2 = 25.6 or 26, and
// 31 * 0.2 = 6.2 or 6.
QColor blend(const QColor& top, const QColor& ground) {
    const double a = top.alphaF();
    return QColor(qRound(top.red() * a + ground.red() * (1 - a)),
                  qRound(top.green() * a + ground.green() * (1 - a)),
                  qRound(top.blue() * a + ground.blue() * (1 - a)));
}

// Compares red, green and blue but not alpha. The default tolerance leaves room for rounding when
// 8-bit channels are blended; tests of opaque fills pass 0 to ask for the exact colour.
bool near(const QColor& a, const QColor& b, int tolerance = 2) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Keeps alpha in the failure text, so opaque #1F1F1F is shown as #ff1f1f1f.
QString describe(const QColor& c) { return c.name(QColor::HexArgb); }

// The palette of the theme, written out independently of the header.
QSet<QRgb> paletteColours() {
    // Eight digits mean alpha first, so "#1F1F1F" and "#FF1F1F1F" give the same value and the set
    // holds it once. A colour added to the theme must be added here by hand, or
    // followsStyleSheetGrammar fails.
    static const char* const hex[] = {
        "#1F1F1F",   "#FF1F1F1F", "#1C1C1E",   "#000000", "#242427", "#1A1A1A",   "#2D2C2C",   "#333333",
        "#2D2D2E",   "#232323",   "#2E2E2E",   "#666666", "#FF801F", "#FFFF801F", "#33FF801F", "#FFFFFF",
        "#D9FFFFFF", "#A6FFFFFF", "#33FFFFFF", "#CCCCCC", "#CACACA", "#595959",   "#9BA2AB",   "#769FFF",
        "#EA0303",   "#FFEA0303", "#FF2222",   "#0CD166", "#ABABAB", "#17CC82",   "#111111",   "#66000000",
        "#4C331F",   "#FFF5E4",   "#FFDEAD",   "#F4A460", "#999999"};
    QSet<QRgb> set;
    // The stored value includes alpha, so the same red, green and blue with another alpha counts
    // as another colour.
    for (const char* h : hex) set.insert(QColor(QLatin1String(h)).rgba());
    // rgba() colours of the palette and of the hint and flow bar panels
    const QColor translucent[] = {
        QColor(255, 255, 255, 89), QColor(255, 255, 255, 166), QColor(12, 209, 102, 26),
        QColor(12, 209, 102, 128), QColor(171, 171, 171, 26),  QColor(171, 171, 171, 128),
        QColor(0, 0, 0, 102),      QColor(0, 0, 0, 128),       QColor(55, 55, 55),
        QColor(0, 0, 0, 26),       QColor(0, 0, 0, 51),        QColor(0, 0, 0, 0)};
    // The alphas above are fractions already rounded as parseFunctionalColour rounds them: 0.35 *
    // 255 = 89.25 gives 89, and 0.65 * 255 = 165.75 gives 166. A changed rounding there would make
    // these lookups miss.
    for (const QColor& c : translucent) set.insert(c.rgba());
    return set;
}

// Reads an rgb()/rgba() colour the way Qt's style sheets do; invalid when malformed.
QColor parseFunctionalColour(const QString& function, const QString& arguments) {
    const QStringList parts = arguments.split(QLatin1Char(','));
    // rgb() must have three arguments and rgba() four; any other count makes the colour invalid.
    const int wanted = function == QLatin1String("rgba") ? 4 : 3;
    if (parts.size() != wanted) return QColor();
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // toInt() fails on empty text, fractions and percentages, so rgb(50%, 0, 0) is refused
        // along with values outside 0 to 255.
        channel[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || channel[i] < 0 || channel[i] > 255) return QColor();
    }
    int alpha = 255;
    if (wanted == 4) {
        QString a = parts[3].trimmed();
        bool ok = false;
        // A percentage is scaled from 0..100 to 0..255, so 40% gives 102.
        if (a.endsWith(QLatin1Char('%'))) {
            a.chop(1);
            const double percent = a.toDouble(&ok);
            if (!ok || percent < 0 || percent > 100) return QColor();
            alpha = qRound(percent * 255 / 100);
        } else {
            // Without a percent sign alpha is a fraction from 0 to 1: 0.4 gives 102. An alpha
            // written on the 0..255 scale, such as 26, is out of range and makes the colour
            // invalid.
            const double fraction = a.toDouble(&ok);
            if (!ok || fraction < 0 || fraction > 1) return QColor();
            alpha = qRound(fraction * 255);
        }
    }
    return QColor(channel[0], channel[1], channel[2], alpha);
}

// Checks one style sheet against Qt's style sheet grammar as the theme uses it; returns the faults.
QStringList checkSheet(const QString& sheet) {
    // These lists hold the names that theme sheets may use, which is less than Qt accepts. A rule
    // that needs another class, state or property must extend them, or it is reported as unknown.
    static const QSet<QString> classes{"QWidget",   "QPushButton",       "QLineEdit",  "QLabel",
                                       "QToolTip",  "QTreeView",         "QScrollBar", "QScrollArea",
                                       "QComboBox", "QAbstractItemView", "QTableView", "QCalendarWidget"};
    // Sub-controls and states are kept in separate sets, so a state written after a double colon
    // is caught even though the selector has a valid shape.
    static const QSet<QString> subControls{"handle", "add-line", "sub-line", "item", "branch", "icon"};
    static const QSet<QString> states{"hover", "focus",        "disabled", "selected",  "closed",
                                      "open",  "has-children", "vertical", "horizontal"};
    static const QSet<QString> properties{"background",
                                          "background-color",
                                          "background-image",
                                          "border",
                                          "border-radius",
                                          "border-top-left-radius",
                                          "border-top-right-radius",
                                          "border-bottom-left-radius",
                                          "border-bottom-right-radius",
                                          "color",
                                          "font",
                                          "font-size",
                                          "font-weight",
                                          "padding",
                                          "padding-left",
                                          "padding-right",
                                          "margin",
                                          "margin-left",
                                          "margin-right",
                                          "text-align",
                                          "image",
                                          "width",
                                          "height",
                                          "min-width",
                                          "max-width",
                                          "min-height",
                                          "max-height",
                                          "outline",
                                          "selection-background-color",
                                          "selection-color",
                                          "opacity",
                                          "text-decoration"};
    static const QSet<QRgb> palette = paletteColours();
    // Matches one selector without spaces: group 1 is the class, 2 an object name, 4 the
    // sub-control and 5 the states. "QTreeView::item:hover" gives QTreeView, item and ":hover". A
    // state placed before the sub-control, or a selector such as "*", does not match and is
    // reported as malformed.
    static const QRegularExpression simpleSelector(
        QStringLiteral("^([A-Z][A-Za-z]+)(#[A-Za-z_][A-Za-z0-9_]*)?(::([a-z-]+))?((:[a-z-]+)*)$"));
    static const QRegularExpression declaration(QStringLiteral("^([a-z-]+)\\s*:\\s*(\\S.*)$"));
    // Takes letters beyond F as well, so "#1F1F1FG" is seen as one bad colour of seven characters
    // instead of a good "1F1F1F" with a stray letter after it.
    static const QRegularExpression hexColour(QStringLiteral("#([0-9A-Za-z]+)"));
    static const QRegularExpression functionColour(QStringLiteral("\\b(rgba?)\\(([^)]*)\\)"));
    static const QRegularExpression namedColour(QStringLiteral("^(white|transparent)$"));

    // Faults are collected rather than returned at the first one, so one run shows what else is
    // wrong in the same sheet.
    QStringList faults;
    auto checkDeclarations = [&](const QString& body) {
        // Splitting at every semicolon assumes that no value contains one. The empty piece after a
        // closing semicolon is skipped below.
        for (QString item : body.split(QLatin1Char(';'))) {
            item = item.trimmed();
            if (item.isEmpty()) continue;
            const auto m = declaration.match(item);
            if (!m.hasMatch()) {
                faults << QStringLiteral("malformed declaration '%1'").arg(item);
                continue;
            }
            const QString property = m.captured(1);
            const QString value = m.captured(2).trimmed();
            if (!properties.contains(property))
                faults << QStringLiteral("unknown property '%1'").arg(property);
            // Finds "16 px", where a space separates the number from its unit.
            if (QRegularExpression(QStringLiteral("\\d\\s+px")).match(value).hasMatch())
                faults << QStringLiteral("number and unit apart in '%1'").arg(item);
            // Colours are searched for inside the value, so the one in a shorthand such as "1px
            // solid #333333" is checked too.
            auto hex = hexColour.globalMatch(value);
            while (hex.hasNext()) {
                const QString digits = hex.next().captured(1);
                // QColor reads eight digits as alpha, red, green, blue. "0CD1661A", meant as red
                // first, becomes alpha 0x0C with colour D1661A, which the palette lookup then
                // refuses.
                const QColor colour(QLatin1Char('#') + digits);
                // QColor also accepts other lengths, such as three digits, so the length is
                // checked separately from validity.
                if ((digits.size() != 6 && digits.size() != 8) || !colour.isValid())
                    faults << QStringLiteral("bad colour #%1").arg(digits);
                else if (!palette.contains(colour.rgba()))
                    faults << QStringLiteral("colour #%1 is not in the palette").arg(digits);
            }
            auto function = functionColour.globalMatch(value);
            while (function.hasNext()) {
                const auto f = function.next();
                const QColor colour = parseFunctionalColour(f.captured(1), f.captured(2));
                if (!colour.isValid())
                    faults << QStringLiteral("bad colour %1").arg(f.captured(0));
                else if (!palette.contains(colour.rgba()))
                    faults << QStringLiteral("colour %1 is not in the palette").arg(f.captured(0));
            }
            // Properties whose name ends in "color" must carry a hex colour, an rgb form, or
            // exactly white or transparent. This catches "1F1F1F" without its '#', which the
            // searches above pass over. The `background` shorthand is exempt, since it may hold a
            // picture instead.
            if (property.endsWith(QLatin1String("color")) && !value.contains(QLatin1Char('#')) &&
                !value.contains(QLatin1String("rgb")) && !namedColour.match(value).hasMatch())
                faults << QStringLiteral("unexpected colour value '%1'").arg(value);
        }
    };

    // A sheet without an opening brace is a bare list of declarations, which Qt applies to the
    // widget it is set on, so there are no selectors to check.
    if (!sheet.contains(QLatin1Char('{'))) {
        if (sheet.contains(QLatin1Char('}'))) faults << QStringLiteral("stray '}'");
        checkDeclarations(sheet);
        return faults;
    }
    // Each turn handles one "selectors { body }" block, and `pos` is the first character after the
    // block before it.
    int pos = 0;
    while (pos < sheet.size()) {
        const int open = sheet.indexOf(QLatin1Char('{'), pos);
        if (open < 0) {
            if (!sheet.mid(pos).trimmed().isEmpty())
                faults << QStringLiteral("text after the last block: '%1'").arg(sheet.mid(pos));
            break;
        }
        // Takes the first closing brace after the opening one, as blocks do not nest here. Without
        // one the end of the body is unknown, so checking stops.
        const int close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            faults << QStringLiteral("unclosed block");
            break;
        }
        const QString selectors = sheet.mid(pos, open - pos).trimmed();
        const QString body = sheet.mid(open + 1, close - open - 1);
        // A doubled '}' ends up at the front of the next selector text, and a second '{' ends up
        // in the body. A surplus '}' after the final block is reported as trailing text instead.
        if (selectors.contains(QLatin1Char('}')) || body.contains(QLatin1Char('{')))
            faults << QStringLiteral("unbalanced braces near '%1'").arg(selectors);
        if (selectors.isEmpty()) faults << QStringLiteral("block without selector");
        for (const QString& selector : selectors.split(QLatin1Char(','))) {
            // A space means "descendant of", so "QComboBox QAbstractItemView" is split into two
            // parts that are each checked alone.
            const QStringList parts = selector.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.isEmpty()) faults << QStringLiteral("empty selector in '%1'").arg(selectors);
            for (const QString& part : parts) {
                const auto m = simpleSelector.match(part);
                if (!m.hasMatch()) {
                    faults << QStringLiteral("malformed selector '%1'").arg(part);
                    continue;
                }
                if (!classes.contains(m.captured(1)))
                    faults << QStringLiteral("unknown class '%1'").arg(part);
                // The sub-control is optional, so an empty group 4 is not a fault.
                if (m.capturedLength(4) > 0 && !subControls.contains(m.captured(4)))
                    faults << QStringLiteral("unknown sub-control '%1'").arg(part);
                // States can be chained: ":hover:selected" is split into "hover" and "selected".
                for (const QString& state : m.captured(5).split(QLatin1Char(':'), Qt::SkipEmptyParts))
                    if (!states.contains(state)) faults << QStringLiteral("unknown state '%1'").arg(part);
            }
        }
        checkDeclarations(body);
        pos = close + 1;
    }
    return faults;
}

// Pairs a constant with its name for failure messages. It holds the address of the string, so the
// table does not depend on the strings being constructed before it.
struct PaletteEntry {
    const char* name;
    const QString* value;
};

// Writes the identifier once and uses it both as text and as an address, so the name in a message
// cannot differ from the constant being tested.
#define PALETTE_ENTRY(name) \
    PaletteEntry { #name, &name }
// everyRuleIsListed compares the length of this table with the number of COLOR_ strings defined in
// the header, so a colour added or removed there must be added or removed here.
const PaletteEntry kPalette[] = {
    PALETTE_ENTRY(COLOR_BACKGROUND),
    PALETTE_ENTRY(COLOR_PANEL),
    PALETTE_ENTRY(COLOR_PAGE_DARK),
    PALETTE_ENTRY(COLOR_VIDEO_PAGE),
    PALETTE_ENTRY(COLOR_POPUP),
    PALETTE_ENTRY(COLOR_NOTICE_FRAME),
    PALETTE_ENTRY(COLOR_BORDER),
    PALETTE_ENTRY(COLOR_PANEL_BORDER),
    PALETTE_ENTRY(COLOR_TOOLTIP_BORDER),
    PALETTE_ENTRY(COLOR_CHOOSER_BORDER),
    PALETTE_ENTRY(COLOR_GREY_BORDER),
    PALETTE_ENTRY(COLOR_ACCENT),
    PALETTE_ENTRY(COLOR_ACCENT_20),
    PALETTE_ENTRY(COLOR_TEXT_EMPHASIS),
    PALETTE_ENTRY(COLOR_TEXT_PRIMARY),
    PALETTE_ENTRY(COLOR_TEXT_SECONDARY),
    PALETTE_ENTRY(COLOR_TEXT_SEARCH),
    PALETTE_ENTRY(COLOR_OUTLINE),
    PALETTE_ENTRY(COLOR_TEXT_NEUTRAL),
    PALETTE_ENTRY(COLOR_TEXT_LOGIN_ERROR),
    PALETTE_ENTRY(COLOR_TEXT_DIM),
    PALETTE_ENTRY(COLOR_TEXT_GREY),
    PALETTE_ENTRY(COLOR_LINK),
    PALETTE_ENTRY(COLOR_ERROR),
    PALETTE_ENTRY(COLOR_MARKER_RED),
    PALETTE_ENTRY(COLOR_ONLINE),
    PALETTE_ENTRY(COLOR_ONLINE_FILL),
    PALETTE_ENTRY(COLOR_ONLINE_OUTLINE),
    PALETTE_ENTRY(COLOR_OFFLINE),
    PALETTE_ENTRY(COLOR_OFFLINE_FILL),
    PALETTE_ENTRY(COLOR_OFFLINE_OUTLINE),
    PALETTE_ENTRY(COLOR_ONLINE_MARK),
    PALETTE_ENTRY(COLOR_PTZ_SPEED),
    PALETTE_ENTRY(COLOR_VIDEO_HINT),
    PALETTE_ENTRY(COLOR_SHADE),
    PALETTE_ENTRY(COLOR_THUMB_LABEL),
    PALETTE_ENTRY(COLOR_PLAYBACK_PANE),
    PALETTE_ENTRY(COLOR_COUNTRY_HOVER),
    PALETTE_ENTRY(COLOR_COUNTRY_SELECTED),
    PALETTE_ENTRY(COLOR_COUNTRY_HANDLE),
    PALETTE_ENTRY(COLOR_COUNTRY_HANDLE_HOVER),
    PALETTE_ENTRY(COLOR_DISABLED_BUTTON),
    PALETTE_ENTRY(COLOR_DISABLED_BUTTON_TEXT),
};
#undef PALETTE_ENTRY

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after.
class TestThemeStyles : public QObject {
    Q_OBJECT

private slots:
    void parsesWithoutWarning_data();
    void parsesWithoutWarning();
    void brokenSheetIsReported();
    void followsStyleSheetGrammar_data();
    void followsStyleSheetGrammar();
    void grammarCheckCatchesSlips_data();
    void grammarCheckCatchesSlips();
    void everyRuleIsListed();
    void paletteReadsAlphaFirst();
    void primaryButtonIsAccent();
    void secondaryButtonIsOpaqueDark();
    void loginButtonDisabledLook();
    void highlightedTreeRowIsAccentAtTwentyPercent();
    void onlineBadgeStatesDrawAlike();
    void shadeLabelMatchesPalette();
    void tabsAndPadsNameTheirPictures();
    void clearedPictureHidesInheritedPad();

private:
    // Adds one row per rule, named after the rule so that a failure points at it. This is not a
    // slot, as QtTest would otherwise run it as a test.
    static void addRuleRows() {
        QTest::addColumn<int>("index");
        const auto& rules = ThemeStyles::AllRules();
        for (int i = 0; i < rules.size(); ++i) QTest::newRow(rules[i].name) << i;
    }
};

void TestThemeStyles::parsesWithoutWarning_data() { addRuleRows(); }

void TestThemeStyles::parsesWithoutWarning() {
    QFETCH(int, index);
    const ThemeStyles::Rule& rule = ThemeStyles::AllRules().at(index);
    // Qt accepts an empty sheet silently, so a rule that lost its text would pass the warning
    // check below.
    QVERIFY(!rule.value->trimmed().isEmpty());

    auto widget = makeTarget(rule.target, *rule.value);
    QStringList messages;
    {
        // Both setting the sheet and drawing happen inside the capture, because some messages come
        // only when the widget is polished or painted. The block ends before the check, so the
        // normal handler is back when a failure is reported.
        MessageCapture capture;
        widget->setStyleSheet(*rule.value);
        renderOver(widget.get(), kBlack, QSize(200, 120));
        messages = capture.taken();
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

// Guards parsesWithoutWarning: if the capture or the drawing stopped bringing out Qt's messages,
// that test would pass for any sheet. The sheet here lacks its closing brace, and the check relies
// on the wording of Qt's own message.
void TestThemeStyles::brokenSheetIsReported() {
    QPushButton button;
    QStringList messages;
    {
        MessageCapture capture;
        button.setStyleSheet(QStringLiteral("QPushButton{color:#FFFFFF;"));
        renderOver(&button, kBlack);
        messages = capture.taken();
    }
    QVERIFY(!messages.filter(QStringLiteral("Could not parse")).isEmpty());
}

void TestThemeStyles::followsStyleSheetGrammar_data() { addRuleRows(); }

void TestThemeStyles::followsStyleSheetGrammar() {
    QFETCH(int, index);
    const QStringList faults = checkSheet(*ThemeStyles::AllRules().at(index).value);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// Each row pairs a faulty sheet with a word that must appear in a reported fault, so the checker
// has to find the right mistake and not just any.
void TestThemeStyles::grammarCheckCatchesSlips_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("fault");
    QTest::newRow("colour in RGBA order")
        << QStringLiteral("background: #0CD1661A;") << QStringLiteral("palette");
    QTest::newRow("missing #") << QStringLiteral("background-color:1F1F1F;")
                               << QStringLiteral("unexpected colour");
    QTest::newRow("unit apart") << QStringLiteral("font-size: 16 px;") << QStringLiteral("apart");
    // "::disabled" has the shape of a sub-control and passes the selector pattern, so it is the
    // lookup in the sub-control set that must refuse it.
    QTest::newRow("state as sub-control")
        << QStringLiteral("QPushButton::disabled{color:#000000;}") << QStringLiteral("sub-control");
    // "solid" stands alone after the semicolon, has no colon and so is not a declaration.
    QTest::newRow("stray word") << QStringLiteral("QLabel{border:none; solid}")
                                << QStringLiteral("malformed");
    QTest::newRow("typo in property")
        << QStringLiteral("backgroud-color:#1F1F1F;") << QStringLiteral("unknown");
    QTest::newRow("unclosed") << QStringLiteral("QLineEdit{color:#CCCCCC;") << QStringLiteral("unclosed");
}

void TestThemeStyles::grammarCheckCatchesSlips() {
    QFETCH(QString, sheet);
    QFETCH(QString, fault);
    const QStringList faults = checkSheet(sheet);
    // The expected word has to occur in at least one fault; further faults for the same sheet do
    // not matter.
    QVERIFY2(!faults.filter(fault).isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// Reads the header as text and compares its definitions with AllRules(), since a rule left out of
// that list would miss the tests that walk through it.
void TestThemeStyles::everyRuleIsListed() {
    QFile header(QStringLiteral(KVS_SOURCE_DIR "/src/Common/ThemeStyles.h"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());

    QSet<QString> listed;
    QSet<const QString*> values;
    for (const auto& rule : ThemeStyles::AllRules()) {
        QVERIFY2(!listed.contains(QLatin1String(rule.name)), rule.name);
        // Two entries must not share an address. This also keeps an alias from being listed beside
        // its target, because a reference has the address of the string it names.
        QVERIFY2(!values.contains(rule.value), rule.name);
        listed.insert(QLatin1String(rule.name));
        values.insert(rule.value);
    }

    int paletteCount = 0;
    int ruleCount = 0;
    // The multiline option lets ^ match at each line start, so a definition counts only if it
    // begins in the first column with exactly this wording. References are not matched, because of
    // the '&' after QString.
    auto defined = QRegularExpression(QStringLiteral("^inline const QString (\\w+) ="),
                                      QRegularExpression::MultilineOption)
                       .globalMatch(text);
    while (defined.hasNext()) {
        const QString name = defined.next().captured(1);
        if (name.startsWith(QLatin1String("COLOR_"))) {
            ++paletteCount;
        } else {
            ++ruleCount;
            QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" is not in AllRules()")));
        }
    }
    // Each rule found in the header is in the list, and the names in the list are unique, so equal
    // counts also rule out listed names that the header does not define this way.
    QCOMPARE(ruleCount, listed.size());
    QCOMPARE(paletteCount, int(sizeof(kPalette) / sizeof(kPalette[0])));

    // An alias must refer directly to a listed rule; an alias of another alias or of a COLOR_
    // string fails.
    auto aliases = QRegularExpression(QStringLiteral("^inline const QString& (\\w+) = (\\w+);"),
                                      QRegularExpression::MultilineOption)
                       .globalMatch(text);
    int aliasCount = 0;
    while (aliases.hasNext()) {
        const auto m = aliases.next();
        ++aliasCount;
        QVERIFY2(listed.contains(m.captured(2)), qPrintable(m.captured(1)));
    }
    // If the pattern matched nothing, the loop above would check nothing and still pass.
    QVERIFY(aliasCount > 0);
    // Compares addresses, not text: an alias has to be the same string object, and an equal copy
    // fails.
    QCOMPARE(&LOGIN_NEXT_ACCENT_TEXT_STYLE, &LOGIN_LAST_ACCENT_TEXT_STYLE);
    QCOMPARE(&LIVE_BAR_BUTTON_STYLE, &LOGIN_INPUT_BUTTON_STYLE);
}

void TestThemeStyles::paletteReadsAlphaFirst() {
    for (const PaletteEntry& entry : kPalette) {
        const QColor colour(*entry.value);
        QVERIFY2(colour.isValid(), entry.name);
        // QColor would also accept a colour name such as "white", so the '#' is checked
        // separately.
        QVERIFY2(entry.value->startsWith(QLatin1Char('#')), entry.name);
    }
    // qRgba() takes alpha last while the strings hold it first, so a constant written red first
    // would fail these comparisons.
    QCOMPARE(QColor(COLOR_ACCENT_20).rgba(), qRgba(0xFF, 0x80, 0x1F, 0x33));
    QCOMPARE(QColor(COLOR_TEXT_PRIMARY).rgba(), qRgba(0xFF, 0xFF, 0xFF, 0xD9));
    QCOMPARE(QColor(COLOR_TEXT_SECONDARY).rgba(), qRgba(0xFF, 0xFF, 0xFF, 0xA6));
    QCOMPARE(QColor(COLOR_THUMB_LABEL).rgba(), qRgba(0, 0, 0, 0x66));
    QCOMPARE(QColor(COLOR_ONLINE_FILL).rgba(), qRgba(12, 209, 102, 26));
    // ACCENT_COLOR is a separate QColor constant, and this keeps it equal to the string form.
    QCOMPARE(QColor(COLOR_ACCENT).rgba(), ACCENT_COLOR.rgba());
}

void TestThemeStyles::primaryButtonIsAccent() {
    QPushButton button;
    button.setStyleSheet(BUTTON_PRIMARY_STYLE);
    const QImage image = renderOver(&button, kBlack);
    // The centre of the 120 by 40 picture is clear of borders and rounded corners, and the button
    // has no text that could cover it.
    const QColor fill = image.pixelColor(60, 20);
    QVERIFY2(near(fill, QColor(0xFF, 0x80, 0x1F), 0), qPrintable(describe(fill)));
    // The style sheet's text colour reaches the palette when the widget is polished, so it is read
    // after the drawing.
    QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), kWhite);
}

void TestThemeStyles::secondaryButtonIsOpaqueDark() {
    QPushButton button;
    button.setStyleSheet(BUTTON_SECONDARY_STYLE);
    // The ground is white because a dark fill that was partly transparent would come out lighter
    // than 0x1F.
    const QImage image = renderOver(&button, kWhite);
    const QColor fill = image.pixelColor(60, 20);
    QVERIFY2(near(fill, QColor(0x1F, 0x1F, 0x1F), 0), qPrintable(describe(fill)));
    QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText).rgba(),
             qRgba(255, 255, 255, 0xA6));
}

void TestThemeStyles::loginButtonDisabledLook() {
    QPushButton button;
    button.setStyleSheet(BUTTON_LOGIN_STYLE);
    QColor fill = renderOver(&button, kWhite).pixelColor(60, 20);
    QVERIFY2(near(fill, QColor(0xFF, 0x80, 0x1F), 0), qPrintable(describe(fill)));

    // Disabling the button switches it to the rule's disabled colours, and it must be drawn again
    // for them to show.
    button.setEnabled(false);
    fill = renderOver(&button, kWhite).pixelColor(60, 20);
    QVERIFY2(near(fill, QColor(0x99, 0x99, 0x99), 0), qPrintable(describe(fill)));
    // The palette keeps a text colour for each state, so the Active one must still be white
    // although the button is now disabled.
    QCOMPARE(button.palette().color(QPalette::Disabled, QPalette::ButtonText), kBlack);
    QCOMPARE(button.palette().color(QPalette::Active, QPalette::ButtonText), kWhite);
}

void TestThemeStyles::highlightedTreeRowIsAccentAtTwentyPercent() {
    QLabel row;
    row.setStyleSheet(DEVTREE_ROW_SELECTED_STYLE);
    const QColor fill = renderOver(&row, kBlack).pixelColor(60, 20);
    // The accent at alpha 0x33 over black; an RGBA reading would give a dark green.
    QVERIFY2(near(fill, QColor(51, 26, 6)), qPrintable(describe(fill)));
    // The check above uses fixed numbers; this one computes the colour from the constant, which
    // ties the rule to COLOR_ACCENT_20.
    QVERIFY2(near(fill, blend(QColor(COLOR_ACCENT_20), kBlack)), qPrintable(describe(fill)));

    // The new sheet replaces the old one on the same label, so the highlight must be gone and the
    // pixel exactly black.
    row.setStyleSheet(DEVTREE_ROW_UNSELECTED_STYLE);
    const QColor plain = renderOver(&row, kBlack).pixelColor(60, 20);
    QVERIFY2(near(plain, kBlack, 0), qPrintable(describe(plain)));
}

// Two separate rules show the same online state, so a change to the fill of one needs the same
// change in the other.
void TestThemeStyles::onlineBadgeStatesDrawAlike() {
    QLabel first;
    first.setStyleSheet(DEV_CARD_STATE_INITIAL_STYLE);
    QLabel updated;
    updated.setStyleSheet(DEV_CARD_ONLINE_STYLE);
    const QImage a = renderOver(&first, kBlack);
    const QImage b = renderOver(&updated, kBlack);
    QVERIFY2(near(a.pixelColor(60, 20), b.pixelColor(60, 20), 1), qPrintable(describe(a.pixelColor(60, 20))));
    // Colour (12, 209, 102) at alpha 26 over black comes to about (1, 21, 10).
    QVERIFY2(near(a.pixelColor(60, 20), blend(QColor(COLOR_ONLINE_FILL), kBlack)),
             qPrintable(describe(a.pixelColor(60, 20))));
    QCOMPARE(first.palette().color(QPalette::WindowText), QColor(COLOR_ONLINE));
}

void TestThemeStyles::shadeLabelMatchesPalette() {
    QLabel shade;
    shade.setStyleSheet(LOGIN_SHADE_LABEL_STYLE);
    // A translucent black shows as grey over white but could not be seen over black.
    const QColor fill = renderOver(&shade, kWhite).pixelColor(60, 20);
    QVERIFY2(near(fill, blend(QColor(COLOR_SHADE), kWhite)), qPrintable(describe(fill)));

    QWidget panel;
    panel.setStyleSheet(FULL_SCREEN_TIPS_PANEL_STYLE);
    // Asks a plain QWidget to paint its style sheet background, which the pixel test depends on.
    panel.setAttribute(Qt::WA_StyledBackground);
    const QColor hint = renderOver(&panel, kWhite).pixelColor(60, 20);
    QVERIFY2(near(hint, blend(QColor(COLOR_VIDEO_HINT), kWhite)), qPrintable(describe(hint)));
}

void TestThemeStyles::tabsAndPadsNameTheirPictures() {
    // Pairs each rule with the one picture it must name. The active tabs use the file names that
    // end in 1, so a swapped pair of rules fails here.
    const struct {
        const QString* rule;
        const char* picture;
    } cases[] = {
        {&TAB_LIVE_STYLE, "url(:/img/icon/mainWindow/live.png)"},
        {&TAB_LIVE_ACTIVE_STYLE, "url(:/img/icon/mainWindow/live1.png)"},
        {&TAB_PLAYBACK_STYLE, "url(:/img/icon/mainWindow/playback.png)"},
        {&TAB_PLAYBACK_ACTIVE_STYLE, "url(:/img/icon/mainWindow/playback1.png)"},
        {&TAB_MESSAGE_STYLE, "url(:/img/icon/mainWindow/message.png)"},
        {&TAB_MESSAGE_ACTIVE_STYLE, "url(:/img/icon/mainWindow/message1.png)"},
        {&TAB_DEVICE_STYLE, "url(:/img/icon/mainWindow/device.png)"},
        {&TAB_DEVICE_ACTIVE_STYLE, "url(:/img/icon/mainWindow/device1.png)"},
        {&PTZ_PAD_STYLE, "url(:/img/icon/mainWindow/play/PTZDefault.png)"},
        {&PTZ_PAD_UP_STYLE, "url(:/img/icon/mainWindow/play/PTZUP.png)"},
        {&PTZ_PAD_DOWN_STYLE, "url(:/img/icon/mainWindow/play/PTZDown.png)"},
        {&PTZ_PAD_LEFT_STYLE, "url(:/img/icon/mainWindow/play/PTZLeft.png)"},
        {&PTZ_PAD_RIGHT_STYLE, "url(:/img/icon/mainWindow/play/PTZRight.png)"},
        {&BUTTON_EDIT_PATH_STYLE, "url(:/img/icon/mainWindow/edit_path.png)"},
        {&BUTTON_OPEN_PATH_STYLE, "url(:/img/icon/mainWindow/open_path.png)"},
        {&DATE_BUTTON_STYLE, "url(:/img/icon/mainWindow/playback/Calendar1.png)"},
    };
    for (const auto& c : cases) {
        QVERIFY2(c.rule->contains(QLatin1String(c.picture)), c.picture);
        // Exactly one picture per rule: a second url() would pass the check above but add a
        // picture that the table does not know.
        QCOMPARE(c.rule->count(QStringLiteral("url(")), 1);
    }
    for (const QString* withTip :
         {&DATE_BUTTON_STYLE, &DROPDOWN_BUTTON_STYLE, &BUTTON_EDIT_PATH_STYLE, &BUTTON_OPEN_PATH_STYLE}) {
        // The shared tooltip rule must stand complete at the very end of these sheets, so text
        // added after it makes this fail.
        QVERIFY(withTip->endsWith(TOOLTIP_STYLE));
    }
}

void TestThemeStyles::clearedPictureHidesInheritedPad() {
    // childSheet: nullptr for a child without a sheet of its own; no child at all when withChild is false.
    auto draw = [](bool withChild, const QString* childSheet) {
        // A fresh pad is built for each picture, so no state carries over. The child lies inside
        // the pad, and its parent deletes it.
        QWidget pad;
        pad.setAttribute(Qt::WA_StyledBackground);
        // A widget's sheet also applies to its children, which is how the arrow comes to inherit
        // the pad's picture.
        pad.setStyleSheet(PTZ_PAD_STYLE);
        pad.resize(120, 120);
        if (withChild) {
            auto* arrow = new QWidget(&pad);
            arrow->setAttribute(Qt::WA_StyledBackground);
            arrow->setGeometry(20, 20, 40, 40);
            if (childSheet) arrow->setStyleSheet(*childSheet);
        }
        pad.ensurePolished();
        QImage image(pad.size(), QImage::Format_ARGB32);
        image.fill(kBlack);
        // Leaving out DrawWindowBackground keeps the window's default background from being
        // painted, so the black fill stays wherever the styled drawing is transparent.
        pad.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage padOnly = draw(false, nullptr);
    // Also shows that the pad picture is really drawn: if it were not, the two images would be
    // equal and the final comparison would prove nothing.
    QVERIFY(padOnly != draw(true, nullptr));  // without the clear rule the child draws the pad again

    QStringList messages;
    QImage cleared;
    {
        MessageCapture capture;
        // The same drawing as above, but with the clear rule on the child, captured so that a
        // warning about that rule fails the test.
        cleared = draw(true, &PTZ_CLEAR_STYLE);
        messages = capture.taken();
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    // Compares the whole picture, so the cleared child may not change a single pixel of the pad
    // beneath it.
    QCOMPARE(cleared, padOnly);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
KVS_TEST_MAIN(TestThemeStyles)
#include "tst_themestyles.moc"
