/*
 * Builds a frameless pop-up column of speed buttons from one table and reports the chosen speed
 * through sig_ChangeSpeed. The table index is also the index into m_buttons, so construction,
 * wiring, lookup and SetCloud depend on the same order, slowest first. SetCloud decides which
 * buttons show, while SetSpeed limits by its own flag and does not look at the buttons. No current
 * speed is stored here.
 */
#include "UI_PlaybackSpeed.h"

#include <QFont>
#include <QGridLayout>
#include <QPushButton>

#include "Common/Translate.h"

namespace {

// The grid row grows downwards, so the slowest speed has the largest row; rows 5 and 7 hold no
// button.
struct SpeedRow {
    const char* name;
    const char* text;
    int row;
    double speed;
};

// btn1 .. btn8, bottom to top.
const SpeedRow kRows[8] = {
    {"btn1", "1/8 x", 13, 0.125}, {"btn2", "1/4 x", 12, 0.25}, {"btn3", "1/2 x", 11, 0.5},
    {"btn4", "1 x", 10, 1.0},     {"btn5", "2 x", 9, 2.0},     {"btn6", "4 x", 8, 4.0},
    {"btn7", "8 x", 6, 8.0},      {"btn8", "16 x", 4, 16.0},
};

const QString kMiddle = QStringLiteral("background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;font-size:14px;");
const QString kTop = QStringLiteral(
    "background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;border-top-left-radius:4px;"
    "border-top-right-radius:4px;font-size:14px;");
const QString kBottom = QStringLiteral(
    "background-color:#1A1A1A;color:#FFFFFF;border:1px solid #2e2e2e;border-bottom-left-radius:4px;"
    "border-bottom-right-radius:4px;font-size:14px;");

}  // namespace

UI_PlaybackSpeed::UI_PlaybackSpeed(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_PlaybackSpeed"));
    resize(94, 256);
    setMinimumSize(45, 32);
    setWindowTitle(ProgramTitle());
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    QFont font(QStringLiteral("微软雅黑"), 8);
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(kRows[i].text), this);
        b->setObjectName(QString::fromLatin1(kRows[i].name));
        b->setFixedSize(45, 32);
        b->setFont(font);
        b->setIconSize(QSize(45, 32));
        grid->addWidget(b, kRows[i].row, 0);
        b->setStyleSheet(i == 7 ? kTop : i == 0 ? kBottom : kMiddle);
        m_buttons[i] = b;
    }
    // The popup flag makes this a window of its own although it has a parent, which still owns it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    InitConnect();
}

UI_PlaybackSpeed::~UI_PlaybackSpeed() = default;

void UI_PlaybackSpeed::InitConnect() {
    for (int i = 0; i < 8; ++i) {
        const double speed = kRows[i].speed;
        // The speed is captured by value because the loop variable is gone when the click comes.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, speed] { emit sig_ChangeSpeed(speed); });
    }
}

// Exact comparison works because the table's speeds are powers of two, which a double holds
// without rounding.
QPushButton* UI_PlaybackSpeed::ButtonOf(double speed) const {
    for (int i = 0; i < 8; ++i)
        if (kRows[i].speed == speed) return m_buttons[i];
    return nullptr;
}

void UI_PlaybackSpeed::SetCloud(bool bCloud) {
    QPushButton* b4 = m_buttons[3];
    QPushButton* b7 = m_buttons[6];
    if (bCloud) {
        b4->setStyleSheet(kMiddle);
        b7->setStyleSheet(kMiddle);
        for (QPushButton* b : m_buttons) b->show();
        return;
    }
    // The card column runs from 8x down to 1x, so these two buttons become its ends and take the
    // rounded corners.
    b7->setStyleSheet(kTop);
    b4->setStyleSheet(kBottom);
    for (int i : {7, 2, 1, 0}) m_buttons[i]->hide();
    for (int i : {6, 5, 4, 3}) m_buttons[i]->show();
}

// With bAll a listed speed passes unchanged and an unlisted one becomes 1. Without it 16 becomes
// 8, 0.25 becomes 1, and an unlisted speed such as 3 emits nothing.
void UI_PlaybackSpeed::SetSpeed(bool bAll, double speed) {
    const bool known = speed == 0.125 || speed == 0.25 || speed == 0.5 || speed == 1 || speed == 2 ||
                       speed == 4 || speed == 8 || speed == 16;
    if (!known) {
        if (bAll) emit sig_ChangeSpeed(1);
        return;
    }
    if (bAll) {
        emit sig_ChangeSpeed(speed);
        return;
    }
    emit sig_ChangeSpeed(speed < 1 ? 1 : speed > 8 ? 8 : speed);
}

void UI_PlaybackSpeed::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    hide();
}
