/*
 * Combines a line edit with an icon and a trailing button placed over it by a layout. SetMode
 * decides the button's role, and onButtonClicked looks the stored mode up at each click: the
 * region mode emits ShowRegionSignal, the password mode toggles the echo mode, and the account
 * mode has no button to click.
 */
#include "UI/Login/UI_LoginInputLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>

#include "Common/Constants.h"

namespace {
constexpr int kPointSize = 12;
const QSize kIconSize(24, 24);
}  // namespace

UI_LoginInputLineEdit::UI_LoginInputLineEdit(QWidget* parent) : QLineEdit(parent) {
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("label_Icon"));
    m_iconLabel->setFixedSize(kIconSize);
    m_iconLabel->setScaledContents(true);
    m_iconLabel->setStyleSheet(LOGIN_INPUT_NO_BORDER_STYLE);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("pushButton_Trailing"));
    m_button->setFixedSize(kIconSize);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(LOGIN_INPUT_BUTTON_STYLE);
    m_button->setIconSize(kIconSize);
    // Keeps the focus and cursor in the field when the button is clicked, so typing can go on
    // after the password is shown or hidden.
    m_button->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_iconLabel);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_button);

    setEchoMode(QLineEdit::Normal);
    QFont f = font();
    f.setPointSize(kPointSize);
    setFont(f);

    // Printable ASCII without space, '?' and '`', plus the yen sign; nothing else can be typed or pasted.
    setValidator(new QRegularExpressionValidator(QRegularExpression(PASSWORD_PATTERN), this));
    setStyleSheet(LINE_EDIT_LOGIN_STYLE);

    connect(m_button, &QPushButton::clicked, this, &UI_LoginInputLineEdit::onButtonClicked);
}

// Builds on the constructor's state, which is editable, with plain echo and a visible button; each
// branch changes just what its mode needs. Until this is called, the field counts as ModeRegion.
void UI_LoginInputLineEdit::SetMode(const QString& iconPath, const QString& buttonIconPath,
                                    const QString& placeholder, int mode) {
    m_mode = mode;
    if (mode == ModeRegion) {
        setReadOnly(true);
    } else if (mode == ModeAccount) {
        m_button->hide();
    } else if (mode == ModePassword) {
        setEchoMode(QLineEdit::Password);
        QFont f = font();
        f.setPointSize(kPointSize);
        setFont(f);
    }
    m_iconLabel->setFixedSize(kIconSize);
    m_button->setFixedSize(kIconSize);
    m_iconLabel->setPixmap(
        QPixmap(iconPath).scaled(kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_button->setIcon(QIcon(buttonIconPath));
    m_button->setIconSize(kIconSize);
    setPlaceholderText(placeholder);
}

void UI_LoginInputLineEdit::onButtonClicked() {
    if (m_mode == ModeRegion) {
        emit ShowRegionSignal();
    } else if (m_mode == ModePassword) {
        TogglePasswordVisible();
    }
}

void UI_LoginInputLineEdit::TogglePasswordVisible() {
    // The echo mode itself is the state, so no separate flag can drift from it. The icon tells the
    // current state: the open eye goes with readable text, the crossed one with hidden text.
    if (echoMode() == QLineEdit::Password) {
        setEchoMode(QLineEdit::Normal);
        m_button->setIcon(QIcon(ICON_LOGIN_EYE));
    } else {
        setEchoMode(QLineEdit::Password);
        m_button->setIcon(QIcon(ICON_LOGIN_EYE_OFF));
    }
    // Both echo modes keep the same 12-point size.
    QFont f = font();
    f.setPointSize(kPointSize);
    setFont(f);
    m_button->setIconSize(kIconSize);
}
