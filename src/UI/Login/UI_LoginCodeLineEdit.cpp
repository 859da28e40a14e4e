/*
 * Holds at most one digit and passes the focus along a chain set with SetPrev and SetNext. Digits
 * entering an empty field advance through textEdited, while keyPressEvent handles replacement,
 * deletion and the arrows. A null neighbour marks an end of the chain, where the focus stays.
 */
#include "UI/Login/UI_LoginCodeLineEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "Common/ThemeStyles.h"

UI_LoginCodeLineEdit::UI_LoginCodeLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Exactly one decimal digit; a paste goes through the same check.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1}")), this));
    // Input method text would bypass keyPressEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    QFont f = font();
    f.setPointSize(36);
    setFont(f);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setStyleSheet(LINE_EDIT_CODE_STYLE);

    connect(this, &QLineEdit::textEdited, this, [this](const QString&) {
        if (!text().isEmpty() && m_next) m_next->setFocus();
    });
}

UI_LoginCodeLineEdit::~UI_LoginCodeLineEdit() = default;

void UI_LoginCodeLineEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        // setText does not emit textEdited, so clearing never triggers the move to the next field.
        if (!text().isEmpty()) setText(QString());
        if (m_prev) m_prev->setFocus();
    } else if (key == Qt::Key_Left) {
        if (m_prev) m_prev->setFocus();
    } else if (key == Qt::Key_Right) {
        if (!m_next) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        m_next->setFocus();
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9 && !text().isEmpty()) {
        // Typing over a filled field replaces its digit and moves on.
        setText(QString());
        // The validator would refuse a second digit, hence the clearing first.
        QLineEdit::keyPressEvent(event);
        if (m_next) m_next->setFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
