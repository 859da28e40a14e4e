/*
 * Shows a small frameless, translucent hint whose single label carries the translated text of an
 * intercom code, then hides it after kHideMs. SetError passes straight on to SetCode, which asks
 * CodeText for the text, updates the label or logs the code, and shows the widget.
 */
#include "UI_IntercomTips.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>

#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_IntercomTips::UI_IntercomTips(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_IntercomTips"));
    resize(388, 82);
    setFont(QFont(QStringLiteral("微软雅黑")));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const QMargins m = grid->contentsMargins();
    // Only the side margins become zero; the fixed 12-pixel spacers in columns 0 and 2 keep the
    // text off the edges instead.
    grid->setContentsMargins(0, m.top(), 0, m.bottom());
    auto* label = new QLabel(this);
    // SetCode and Text find the label by this name, as no field holds it, so the name must match
    // in all three places.
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
    grid->addWidget(label, 0, 1);
    grid->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);

    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(INTERCOM_TIPS_TEXT_STYLE);
    setStyleSheet(INTERCOM_TIPS_PANEL_STYLE);
    // Seen only when the first code has no text of its own.
    label->setText(Tr("LiveIntercom 2"));
}

UI_IntercomTips::~UI_IntercomTips() = default;

QString UI_IntercomTips::CodeText(int code) {
    switch (code) {
        case 2:
            return Tr("LiveIntercom 2");
        case 3:
            return Tr("LiveIntercom 3");
        case 5:
            return Tr("LiveIntercom 5");
        case 6:
            return Tr("LiveIntercom 6");
        case 7:
            return Tr("LiveIntercom 7");
        case 8:
            return Tr("LiveIntercom 8");
        case 9:
            return Tr("LiveIntercom 9");
        case 10:
            return Tr("LiveIntercom 10");
        default:
            // Empty marks a code without a text, such as 4; SetCode tests for it.
            return QString();
    }
}

void UI_IntercomTips::SetCode(int code, QString message) {
    // Each call arms its own hide; none is cancelled.
    auto* hideTimer = new QTimer(this);
    hideTimer->setObjectName(QStringLiteral("hideTimer"));
    hideTimer->setSingleShot(true);
    // The timer is a child of the hint and dies with it if still pending. Once fired it goes
    // through deleteLater, because its own signal is still being delivered.
    connect(hideTimer, &QTimer::timeout, this, [this, hideTimer] {
        hide();
        hideTimer->deleteLater();
    });
    hideTimer->start(kHideMs);

    const QString text = CodeText(code);
    if (!text.isEmpty()) {
        findChild<QLabel*>(QStringLiteral("label"))->setText(text);
    } else {
        // The label keeps its previous text, and the hint is still shown.
        LOG(ERROR) << "Unknown code! code:" << code << " message:" << message;
    }
    show();
}

void UI_IntercomTips::SetError(int errorCode, QString sErrorMsg) { SetCode(errorCode, sErrorMsg); }

QString UI_IntercomTips::Text() const { return findChild<QLabel*>(QStringLiteral("label"))->text(); }
