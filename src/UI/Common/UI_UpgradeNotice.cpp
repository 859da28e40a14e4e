/*
 * Shows one modal notice whose texts, buttons and closing rules depend on a type number. ShowOffer
 * stores the address, composes the text and calls SetNoticeType, which records the type, sets the
 * captions and shows the window. Confirm, Cancel, Close and closeEvent then each decide by that
 * recorded type what a click or a close request does. The notice itself neither downloads nor
 * opens a page: it emits signals and leaves that work to whoever is connected.
 */
#include "UI/Common/UI_UpgradeNotice.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/DialogTitleBar.h"

namespace {

const char* const kFontFamily = "Microsoft YaHei";

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

// BuildUi has to run first, because the styling and the connections below use the widgets it
// creates.
UI_UpgradeNotice::UI_UpgradeNotice(QWidget* parent) : UI_MoveWidget(parent) {
    BuildUi();
    m_upgradeUrl.clear();

    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(ProgramTitle());
    setWindowModality(Qt::ApplicationModal);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);

    m_ok->setStyleSheet(BUTTON_PRIMARY_STYLE);
    m_cancel->setStyleSheet(BUTTON_SECONDARY_STYLE);
    m_title->setStyleSheet(UPGRADE_NOTICE_TITLE_STYLE);
    m_content->setStyleSheet(UPGRADE_NOTICE_CONTENT_STYLE);
    m_scroll->setStyleSheet(DIALOG_SCROLL_STYLE);
    setStyleSheet(UPGRADE_NOTICE_FRAME_STYLE);

    connect(m_ok, &QPushButton::clicked, this, &UI_UpgradeNotice::Confirm);
    connect(m_cancel, &QPushButton::clicked, this, &UI_UpgradeNotice::Cancel);
    connect(m_close, &QPushButton::clicked, this, &UI_UpgradeNotice::Close);
}

UI_UpgradeNotice::~UI_UpgradeNotice() = default;

// Lays out three grid rows: title bar, scrolling text and buttons. The grid, title, close button
// and line come from DialogTitleBar::Build; the other two rows are added to that same grid.
void UI_UpgradeNotice::BuildUi() {
    // Row 0: title bar and separator.
    const DialogTitleBar bar = DialogTitleBar::Build(
        this, QStringLiteral("UI_UpgradeNotice"), QSize(412, 267), QMargins(16, 8, 6, 8), 18, QSize(20, 20));
    QGridLayout* grid = bar.grid;
    m_title = bar.title;
    m_close = bar.close;
    m_line = bar.line;
    m_title->setMinimumHeight(24);
    m_title->setFont(QFont(QString::fromLatin1(kFontFamily)));
    m_close->setFlat(true);

    // Row 1: scrolling content.
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 15);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    // The contents follow the width of the viewport, so the label can wrap its lines; with the
    // horizontal bar off, long text grows downwards and scrolls vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    m_content = new QLabel(contents);
    m_content->setObjectName(QStringLiteral("label_Content"));
    m_content->setWordWrap(true);
    // Plain text shows any markup in the description literally and keeps the line breaks that
    // ShowOffer inserts.
    m_content->setTextFormat(Qt::PlainText);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont contentFont{QString::fromLatin1(kFontFamily)};
    contentFont.setPointSize(10);
    m_content->setFont(contentFont);
    contentsLayout->addWidget(m_content);
    m_scroll->setWidget(contents);
    middle->addSpacerItem(new QSpacerItem(21, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    middle->addWidget(m_scroll);
    middle->addSpacerItem(new QSpacerItem(17, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    grid->addLayout(middle, 1, 0);

    // Row 2: the two buttons.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 28);
    QFont buttonFont{QString::fromLatin1(kFontFamily)};
    buttonFont.setPointSize(12);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pushButton_Cancel"));
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("pushButton_Ok"));
    // The loop only sets the common look; the left to right order comes from the addWidget calls
    // below, with m_cancel before m_ok.
    for (QPushButton* b : {m_cancel, m_ok}) {
        b->setFixedSize(88, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(buttonFont);
    }
    buttons->addSpacerItem(Expanding());
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    buttons->addSpacerItem(Expanding());
    grid->addLayout(buttons, 2, 0);
}

void UI_UpgradeNotice::SetUpgradeUrl(const QString& url) { m_upgradeUrl = url; }

void UI_UpgradeNotice::ShowOffer(const QString& version, const QString& description, const QString& url,
                                 bool forced) {
    // Stored before the notice appears, so a click on the upgrade button already finds the new
    // address.
    SetUpgradeUrl(url);
    // Version 1.2.0 gives "Version: V1.2.0" in the untranslated wording, then an empty line and
    // the description. The arg call applies to the short literal only, so a percent sign in the
    // description is left alone.
    const QString text =
        Tr("Version") + QStringLiteral(": V%1").arg(version) + QStringLiteral("\n\n") + description;
    SetNoticeType(text, forced ? kForcedUpgrade : kOptionalUpgrade);
}

void UI_UpgradeNotice::SetNoticeType(const QString& text, int type) {
    // Each handler switches on this value, so it must change together with the captions; otherwise
    // a button would act for the previous type.
    m_type = type;
    m_content->setText(text);
    // The same object can be reused for another type: after a forced upgrade hid the close button,
    // an optional one needs it back.
    m_close->show();

    switch (type) {
        case kServerStop:
            m_title->setText(Tr("Server upgrade notification"));
            m_ok->setText(Tr("knew"));
            m_cancel->setText(Tr("Contact us"));
            break;
        case kOptionalUpgrade:
            m_title->setText(Tr("New Version"));
            m_ok->setText(Tr("Upgrade"));
            m_cancel->setText(Tr("Cancel"));
            break;
        case kForcedUpgrade:
            m_title->setText(Tr("New Version"));
            m_ok->setText(Tr("Upgrade Now"));
            m_cancel->setText(Tr("Upgrade Exit"));
            m_close->hide();
            break;
        // An unlisted type keeps the earlier title and captions, and its buttons do nothing, since
        // the handlers skip it too.
        default:
            break;
    }

    // A notice that is already open only gets its new contents.
    if (isHidden()) show();
}

void UI_UpgradeNotice::Confirm() {
    switch (m_type) {
        case kServerStop:
            hide();
            emit sig_Known();
            break;
        case kOptionalUpgrade:
        case kForcedUpgrade:
            // The notice stays open after the signal for both upgrade types; a receiver that wants
            // it gone has to hide it.
            emit sig_StartUpgrade(m_upgradeUrl);
            break;
        default:
            break;
    }
}

// Only the optional upgrade hides the notice here. Contact us leaves the server notice open, and
// the forced upgrade just emits sig_ForceExit, so leaving the program is up to the receiver.
void UI_UpgradeNotice::Cancel() {
    switch (m_type) {
        case kServerStop:
            emit sig_ContactUs();
            break;
        case kOptionalUpgrade:
            hide();
            emit sig_CancelUpgrade();
            break;
        case kForcedUpgrade:
            emit sig_ForceExit();
            break;
        default:
            break;
    }
}

// For a server stop this ends the application's event loop with code 0, unlike Confirm, which only
// hides the notice. For an optional upgrade it does the same as Cancel.
void UI_UpgradeNotice::Close() {
    switch (m_type) {
        case kServerStop:
            hide();
            QCoreApplication::exit(0);
            break;
        case kOptionalUpgrade:
            hide();
            emit sig_CancelUpgrade();
            break;
        default:
            break;
    }
}

void UI_UpgradeNotice::closeEvent(QCloseEvent* event) {
    // Hiding the close button does not stop close requests from the window system, such as Alt+F4,
    // so they are ignored here. A call to hide() does not pass through this event and still works.
    if (m_type == kForcedUpgrade) {
        event->ignore();
        return;
    }
    event->accept();
}
