/*
 * Draws a device tree row and turns mouse input on it into signals that carry the device id or the
 * drag list. The constructor fills in the texts and styles, measures the row at full width and
 * then lets the name shrink, so the tree can choose a width between FullWidth and NarrowestWidth.
 * The state and friend texts cut themselves through a local label class, while the name is cut by
 * the row through an event filter. Later changes come in through SetStatus, SetSelected,
 * SetNormalState and SetList, which the tree calls.
 */
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include "Common/Constants.h"
#include "Common/IotModel.h"
#include "Common/Log.h"
#include "Common/Translate.h"

namespace {

QFont YaHei(int pointSize) {
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPointSize(pointSize);
    return font;
}

// A one-line label that asks for its whole text and, given less, shows it cut with an ellipsis and in
// full as its tool tip.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent) : QLabel(parent) {}
    // Shows the whole text first and announces a new size hint, as the hint is computed from
    // m_sFull. A visible label is then cut to its present width at once.
    void SetFullText(const QString& text) {
        m_sFull = text;
        setText(text);
        updateGeometry();
        // A row not yet laid out has no width to cut to; its first resize fits it.
        if (isVisible()) Fit();
    }
    // Measures m_sFull, not the text on show. A label that has been cut would otherwise ask for
    // just its cut width and not grow back when room returns.
    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        return QSize(
            Needs(QRect(0, 0, QWIDGETSIZE_MAX, height()), m_sFull) + margins.left() + margins.right(),
            QLabel::sizeHint().height());
    }
    // The width of a single ellipsis is the least the label accepts, which lets a layout squeeze
    // it far below its text.
    QSize minimumSizeHint() const override {
        return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)), QLabel::minimumSizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }
    // A new font or style changes the text widths, so both the size hint and the cut are worked
    // out again.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            updateGeometry();
            if (isVisible()) Fit();
        }
    }

private:
    void Fit() {
        const int room = contentsRect().width();
        // Cut by advance, then a pixel more while the laid-out text is still wider than the label.
        QString shown = fontMetrics().elidedText(m_sFull, Qt::ElideRight, room);
        // The advance used for the cut and the laid-out width can differ by a few pixels. With 40
        // pixels of room and a cut that measures 42, it tries again with 39, then 38, until the
        // text fits. The bound on less ends the search, and a room of 1 or less skips it.
        for (int less = 1; less < room && Needs(contentsRect(), shown) > room; ++less)
            shown = fontMetrics().elidedText(m_sFull, Qt::ElideRight, room - less);
        // Setting a label's text can ask the layout for another pass, so an unchanged text is not
        // set again.
        if (shown != text()) setText(shown);
        setToolTip(shown == m_sFull ? QString() : m_sFull);
    }

    // The width the text takes laid out in the label's way.
    int Needs(const QRect& room, const QString& text) const {
        return fontMetrics().boundingRect(room, int(alignment()), text).width();
    }

    // The source for every cut; text() may hold a shortened form and must not be used as the
    // original.
    QString m_sFull;
};

}  // namespace

UI_DeviceTreeLabel::UI_DeviceTreeLabel(const QString& sIotId, const QString& name, int status, int owned,
                                       bool bNvr, bool bHaveChild, QWidget* parent)
    : QWidget(parent), m_sIotId(sIotId), m_sNickName(name) {
    BuildForm();
    // The parameter hides the member of the same name, hence the explicit this.
    this->bHaveChild = bHaveChild;

    label_nickName->setAttribute(Qt::WA_TranslucentBackground, true);
    label_friend->setAttribute(Qt::WA_TranslucentBackground, true);
    label_stateText->setAttribute(Qt::WA_TranslucentBackground, true);
    label_DeviceIcon->setAttribute(Qt::WA_TranslucentBackground, true);

    label_nickName->setText(name);
    static_cast<ElidingLabel*>(label_friend)->SetFullText(Tr("FromFriend"));
    m_nStatus = status;

    const IotModel& model = IotModel::instance();
    // Has to be settled before ApplyLook, which picks the icon by it.
    m_bNvrIcon = bNvr && !model.IsQX6(sIotId) && !model.IsMcs(sIotId);

    ApplyLook(status == 1);

    // Hidden widgets take no room in the layout, so the row of an own device is measured without
    // the friend mark and its separating line.
    if (owned == 1) {
        label_line->hide();
        label_friend->hide();
    }

    label_nickName->setStyleSheet(DEVTREE_ROW_NAME_STYLE);
    label_friend->setStyleSheet(DEVTREE_ROW_NAME_STYLE);
    label_line->setStyleSheet(DEVTREE_ROW_LINE_STYLE);

    // With a fixed policy the name label takes exactly the width of its text, so adjustSize yields
    // the width of the untruncated row. Texts, look and styles are set before this point because
    // they all affect that width.
    label_nickName->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    adjustSize();
    m_nFullWidth = width();
    // The row is as wide as its whole name, and may be given less by the tree: the name then shrinks.
    label_nickName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    // Installed after the measurement; from here on, each resize of the name label leads to
    // FitName.
    label_nickName->installEventFilter(this);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(DEVTREE_ROW_STYLE);
}

// Comes from the layout: the name adds no width because its horizontal policy is Ignored, and the
// state and friend texts count as one ellipsis each, the latter just while it is shown.
int UI_DeviceTreeLabel::NarrowestWidth() const { return minimumSizeHint().width(); }

bool UI_DeviceTreeLabel::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, so the label still handles its own resize.
    if (watched == label_nickName && event->type() == QEvent::Resize) FitName();
    return QWidget::eventFilter(watched, event);
}

// Cuts from m_sNickName and not from the label's current text, so a wider column brings the
// missing characters back. The tool tip is emptied when the name fits whole.
void UI_DeviceTreeLabel::FitName() {
    const QString shown =
        label_nickName->fontMetrics().elidedText(m_sNickName, Qt::ElideRight, label_nickName->width());
    label_nickName->setText(shown);
    label_nickName->setToolTip(shown == m_sNickName ? QString() : m_sNickName);
}

void UI_DeviceTreeLabel::BuildForm() {
    setObjectName(QStringLiteral("UI_DeviceTreeLabel"));
    resize(94, 62);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);
    // The right margin comes from the current widget style, so it can change with the application
    // style.
    grid->setContentsMargins(0, 6, style()->pixelMetric(QStyle::PM_LayoutRightMargin), 6);

    label_DeviceIcon = new QLabel(this);
    label_DeviceIcon->setObjectName(QStringLiteral("label_DeviceIcon"));
    label_DeviceIcon->setFixedSize(28, 28);
    label_DeviceIcon->setScaledContents(true);
    grid->addWidget(label_DeviceIcon, 0, 0);

    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(column->contentsMargins().left(), 0, column->contentsMargins().right(), 0);

    label_nickName = new QLabel(this);
    label_nickName->setObjectName(QStringLiteral("label_nickName"));
    label_nickName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label_nickName->setFixedHeight(18);
    label_nickName->setFont(YaHei(13));
    label_nickName->setTextFormat(Qt::PlainText);
    column->addWidget(label_nickName);

    auto* stateRow = new QHBoxLayout();
    stateRow->setObjectName(QStringLiteral("horizontalLayout"));
    stateRow->setSpacing(3);
    stateRow->setContentsMargins(3, stateRow->contentsMargins().top(), stateRow->contentsMargins().right(),
                                 stateRow->contentsMargins().bottom());

    label_stateIcon = new QLabel(this);
    label_stateIcon->setObjectName(QStringLiteral("label_stateIcon"));
    label_stateIcon->setFixedSize(4, 4);
    stateRow->addWidget(label_stateIcon);

    // The state and the friend mark give way too when a deep row gets less than its whole width.
    label_stateText = new ElidingLabel(this);
    label_stateText->setObjectName(QStringLiteral("label_stateText"));
    label_stateText->setFixedHeight(14);
    label_stateText->setFont(YaHei(9));
    label_stateText->setTextFormat(Qt::PlainText);
    stateRow->addWidget(label_stateText);

    label_line = new QLabel(this);
    label_line->setObjectName(QStringLiteral("label_line"));
    label_line->setFixedSize(1, 8);
    stateRow->addWidget(label_line);

    label_friend = new ElidingLabel(this);
    label_friend->setObjectName(QStringLiteral("label_friend"));
    label_friend->setFixedHeight(14);
    label_friend->setFont(YaHei(9));
    label_friend->setTextFormat(Qt::PlainText);
    stateRow->addWidget(label_friend);

    stateRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(stateRow);
    grid->addLayout(column, 0, 1);
}

// Sets icon, state text and state mark together so they cannot disagree. It does not touch
// m_nStatus; callers store that themselves.
void UI_DeviceTreeLabel::ApplyLook(bool online) {
    if (online) {
        label_DeviceIcon->setPixmap(QPixmap(m_bNvrIcon ? ICON_DEVICE_NVR_ON : ICON_DEVICE_ON));
        label_stateText->setStyleSheet(DEVTREE_ROW_ONLINE_TEXT_STYLE);
        static_cast<ElidingLabel*>(label_stateText)->SetFullText(Tr("Online"));
        label_stateIcon->setStyleSheet(DEVTREE_ROW_ONLINE_MARK_STYLE);
    } else {
        label_DeviceIcon->setPixmap(QPixmap(m_bNvrIcon ? ICON_DEVICE_NVR_OFF : ICON_DEVICE_OFF));
        label_stateText->setStyleSheet(DEVTREE_ROW_OFFLINE_TEXT_STYLE);
        static_cast<ElidingLabel*>(label_stateText)->SetFullText(Tr("Offline"));
        label_stateIcon->setStyleSheet(DEVTREE_ROW_OFFLINE_MARK_STYLE);
    }
}

// Stricter than the constructor, which stores whatever status it gets and draws anything but 1 as
// offline. Here a value such as 2 leaves both the stored status and the look as they were.
void UI_DeviceTreeLabel::SetStatus(int status) {
    if (status != 1 && status != 3) return;
    m_nStatus = status;
    ApplyLook(status == 1);
}

// The name label has its own style sheet, so it is switched separately from the row's background.
void UI_DeviceTreeLabel::SetSelected(bool selected) {
    m_bSelected = selected;
    label_nickName->setStyleSheet(selected ? DEVTREE_ROW_NAME_SELECTED_STYLE : DEVTREE_ROW_NAME_STYLE);
    setStyleSheet(selected ? DEVTREE_ROW_SELECTED_STYLE : DEVTREE_ROW_UNSELECTED_STYLE);
}

void UI_DeviceTreeLabel::SetNormalState(bool normal) { m_bNormal = normal; }

void UI_DeviceTreeLabel::SetList(const QStringList& list) { m_List = list; }

void UI_DeviceTreeLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted before the button is checked, so a double click with another button does not travel
    // on to the parent widget either.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    emit sig_ShowDevInfoCard(m_sIotId);
    // Having channels is tested before the normal state, so a row with channels folds even when it
    // is out of normal state.
    if (bHaveChild) {
        emit sig_FoldTreeItem(m_sIotId);
    } else if (!m_bNormal) {
        LOG(INFO) << "Device Error State, don't response mouseDoubleClickEvent";
    } else {
        emit sig_DoubleClicked(m_sIotId);
    }
}

// Qt delivers the release to the widget that got the press, so the cursor may be far outside the
// row by now. That is why the global position goes out: the receiver can map it to whatever lies
// under the cursor. The list is empty until SetList has been called.
void UI_DeviceTreeLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_bNormal) {
        LOG(INFO) << "Device Error State, don't response mouseReleaseEvent";
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    emit sig_DragList(event->globalPos(), m_List);
}
