/*
 * Shows the outcome of saving a picture or a recording, then takes itself down. SetFile loads the
 * picture and the length, and SetStatus picks the texts and the button for the result, restarts
 * the countdown and shows the widget. SetFile has to come first, because some results replace the
 * picture it loaded or check whether there is one. The stored status later decides whether the
 * button opens the folder through ShowFile or just hides the notice.
 */
#include "UI_LiveReminder.h"

#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "Common/IconPathsLivePane.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"
#include "UI/Common/TitleRow.h"

const QString UI_LiveReminder::kAccentButtonStyle = BUTTON_PRIMARY_STYLE;
const QString UI_LiveReminder::kPlainButtonStyle = BUTTON_SECONDARY_STYLE;

namespace {
// Used in pairs, one on each side of an item, to keep that item centred. The layout that receives
// the spacer owns it.
QSpacerItem* HSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
}  // namespace

// One opener shared by all instances, created empty on first use. Empty means that ShowFile goes
// to QDesktopServices.
UI_LiveReminder::FolderOpener& UI_LiveReminder::opener() {
    static FolderOpener instance;
    return instance;
}

void UI_LiveReminder::SetFolderOpener(FolderOpener folderOpener) { opener() = std::move(folderOpener); }

UI_LiveReminder::UI_LiveReminder(QWidget* parent) : UI_MoveWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_LiveReminder"));
    setMinimumSize(500, 420);
    resize(500, 420);
    const QFont font(QStringLiteral("微软雅黑"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // Title bar and its line.
    const CentredTitleRow titleRow =
        CentredTitleRow::Build(this, QString(), QStringLiteral("pushButton_close"));
    m_pTitle = titleRow.title;
    m_pClose = titleRow.close;
    grid->addLayout(titleRow.row, 0, 0);
    m_pLine = new QLabel(this);
    m_pLine->setObjectName(QStringLiteral("label_Line"));
    m_pLine->setFixedHeight(1);
    grid->addWidget(m_pLine, 1, 0);

    // Body: text and picture.
    auto* bodyRow = new QHBoxLayout();
    auto* column = new QVBoxLayout();
    column->setSpacing(14);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("label_Text"));
    m_pText->setFont(font);
    m_pPhoto = new QLabel(this);
    m_pPhoto->setObjectName(QStringLiteral("label_Photo"));
    m_pPhoto->setFixedSize(450, 250);
    // The picture is stretched to the fixed 450 x 250 whatever its own proportions.
    m_pPhoto->setScaledContents(true);
    column->addWidget(m_pText, 1);
    column->addWidget(m_pPhoto);
    bodyRow->addItem(HSpacer());
    bodyRow->addLayout(column);
    bodyRow->addItem(HSpacer());
    grid->addLayout(bodyRow, 2, 0);

    // Button row.
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 13, 0, 27);
    m_pShow = new QPushButton(this);
    m_pShow->setObjectName(QStringLiteral("pushButton_Show"));
    m_pShow->setFixedSize(78, 32);
    m_pShow->setFont(font);
    m_pShow->setCursor(Qt::PointingHandCursor);
    buttonRow->addItem(HSpacer());
    buttonRow->addWidget(m_pShow);
    buttonRow->addItem(HSpacer());
    grid->addLayout(buttonRow, 3, 0);

    // A child of the picture and in no layout, so it lies on top of the picture and SetFile has to
    // position it by hand.
    m_pDuration = new QLabel(m_pPhoto);
    m_pDuration->setObjectName(QStringLiteral("label_Duration"));
    m_pDuration->setFixedSize(50, 20);
    m_pDuration->setAlignment(Qt::AlignCenter);
    m_pDuration->hide();

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(LIVE_REMINDER_FRAME_STYLE);
    m_pTitle->setStyleSheet(QStringLiteral("color:#D9FFFFFF;border:0px;font-size: 16 px;"));
    m_pText->setStyleSheet(QStringLiteral("color:#A6FFFFFF;border:0px;font-size: 14 px;"));
    m_pPhoto->setStyleSheet(LIVE_REMINDER_PHOTO_STYLE);
    m_pDuration->setStyleSheet(LIVE_REMINDER_THUMB_LABEL_STYLE);

    m_pHideTimer = new QTimer(this);
    m_pHideTimer->setObjectName(QStringLiteral("hideTimer"));
    connect(m_pHideTimer, &QTimer::timeout, this, &UI_LiveReminder::OnHideTick);
    // Closing only hides the notice. The timer keeps ticking until OnHideTick reaches its limit
    // and stops it.
    connect(m_pClose, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_pShow, &QPushButton::clicked, this, &UI_LiveReminder::OnShowClicked);
}

UI_LiveReminder::~UI_LiveReminder() = default;

// Call this before SetStatus. It neither shows the notice nor touches the countdown.
void UI_LiveReminder::SetFile(QString sFilePath, int nDuration) {
    m_sFilePath = sFilePath;
    QString picture = sFilePath;
    // A recording is shown by the picture that lies next to it under the same name: "/v/a.mp4"
    // loads "/v/a.jpg". Any other path is loaded as a picture itself.
    if (sFilePath.contains(QStringLiteral(".mp4"))) {
        picture = sFilePath.left(sFilePath.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".jpg");
        LOG(INFO) << "mp4 file:" << sFilePath << " record file: " << picture;
    }
    // A picture that can't be loaded gives a null pixmap, which the interrupted case in SetStatus
    // tests for.
    m_pPhoto->setPixmap(QPixmap(picture));
    if (nDuration > 0) {
        // 65000 ms reads "00:01:05". QTime wraps at 24 hours, so the text starts again from zero
        // there.
        m_pDuration->setText(QTime(0, 0).addMSecs(nDuration).toString(QStringLiteral("hh:mm:ss")));
        // Centred and 10 pixels above the bottom edge: x = 225 - 25 = 200 and y = 250 - 10 - 20 =
        // 220.
        m_pDuration->move(m_pPhoto->width() / 2 - m_pDuration->width() / 2,
                          m_pPhoto->height() - 10 - m_pDuration->height());
    }
}

// Every case sets the title, text, button and length label together, because the widget is reused
// and would otherwise keep parts of the previous result.
void UI_LiveReminder::SetStatus(int nStatus) {
    m_nStatus = nStatus;
    switch (nStatus) {
        case Reminder_PhotoSaved:
            m_pTitle->setText(Tr("Live Save Success"));
            m_pText->setText(Tr("Live Photo Saved"));
            m_pShow->setText(Tr("Live Show File"));
            m_pShow->setStyleSheet(kAccentButtonStyle);
            m_pDuration->hide();
            break;
        case Reminder_PhotoFailed:
            m_pTitle->setText(Tr("Live Save Fail"));
            m_pText->setText(QString());
            // Replaces whatever SetFile loaded, since there is no saved picture to show.
            m_pPhoto->setPixmap(QPixmap(ICON_LIVEPANE_PHOTO_FAIL));
            m_pShow->setText(Tr("Live Close Show"));
            m_pShow->setStyleSheet(kPlainButtonStyle);
            m_pDuration->hide();
            break;
        case Reminder_RecordSaved:
            m_pTitle->setText(Tr("Live Save Success"));
            m_pText->setText(Tr("Live Video Saved"));
            m_pShow->setText(Tr("Live Show File"));
            m_pShow->setStyleSheet(kAccentButtonStyle);
            m_pDuration->show();
            break;
        case Reminder_RecordTooShort:
            m_pTitle->setText(Tr("Live Save Fail"));
            m_pText->setText(Tr("Live Record too short"));
            m_pPhoto->setPixmap(QPixmap(ICON_LIVEPANE_RECORD_FAIL));
            m_pShow->setText(Tr("Live Close Show"));
            m_pShow->setStyleSheet(kPlainButtonStyle);
            m_pDuration->hide();
            break;
        case Reminder_RecordInterrupted: {
            m_pTitle->setText(Tr("Live Save error"));
            m_pText->setText(Tr("Live Record error"));
            // An interrupted recording may still have left a thumbnail. It is kept if it loaded,
            // and the failure icon only fills the gap.
            if (m_pPhoto->pixmap(Qt::ReturnByValue).isNull())
                m_pPhoto->setPixmap(QPixmap(ICON_LIVEPANE_RECORD_FAIL));
            m_pShow->setText(Tr("Live Show File"));
            m_pShow->setStyleSheet(kAccentButtonStyle);
            m_pDuration->show();
            break;
        }
        // An unknown status keeps the previous texts and button, but the notice is still shown and
        // timed below.
        default:
            break;
    }
    // The count and the timer are both reset, so a second result arriving while the notice is up
    // gets the full time.
    m_nTickCount = 0;
    m_pHideTimer->start(kHideTickMs);
    show();
}

QString UI_LiveReminder::FilePath() const { return m_sFilePath; }

int UI_LiveReminder::Status() const { return m_nStatus; }

bool UI_LiveReminder::IsHideTimerActive() const { return m_pHideTimer->isActive(); }

void UI_LiveReminder::OnHideTick() {
    ++m_nTickCount;
    // With a limit of 5, ticks 1 to 5 leave the notice up and tick 6 hides it, about 6 seconds
    // after SetStatus.
    if (m_nTickCount > kHideAfterTicks) {
        hide();
        m_pHideTimer->stop();
    }
}

void UI_LiveReminder::OnShowClicked() {
    // The numbers are the Status values: 0, 2 and 4 have a file to show, while 1 and 3 are
    // failures whose button just closes. The initial -1 does nothing.
    switch (m_nStatus) {
        case 0:
        case 2:
        case 4:
            ShowFile();
            break;
        case 1:
        case 3:
            hide();
            break;
        default:
            break;
    }
}

void UI_LiveReminder::ShowFile() {
    // The folder is everything before the last slash: "/home/x/a.jpg" gives "/home/x". A path
    // without a slash, which includes an empty one, has no folder to open, so the notice closes
    // with an error in the log.
    const int slash = m_sFilePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        hide();
        m_pHideTimer->stop();
        LOG(ERROR) << "Can't open the file folder, m_filePath:" << m_sFilePath;
        return;
    }
    QString folder = m_sFilePath.left(slash);
    LOG(INFO) << (m_nStatus == 0 ? "PictureFile:" : "VideoFile:") << folder;
    // A file right under the root has the root as its folder.
    if (folder.isEmpty()) folder = QStringLiteral("/");
    // The folder is handed to the desktop as a file URL: never through a shell or a command line.
    const QUrl url = QUrl::fromLocalFile(folder);
    // The result of either call is ignored: the notice closes even if the folder could not be
    // opened.
    if (opener()) {
        opener()(url);
    } else {
        QDesktopServices::openUrl(url);
    }
    hide();
    m_pHideTimer->stop();
}
