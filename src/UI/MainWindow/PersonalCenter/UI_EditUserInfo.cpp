/*
 * Shows the account and lets the user change its nickname and photo. SetUserInfo and SetUserPhoto
 * load the current values and remember them in m_strNickname and m_sPhotoPath. Edits stay in the
 * line edit and in m_sChosenPhotoPath until ConfirmChange compares them with the remembered values
 * and emits a signal for what differs. Confirming leaves the remembered name and photo as they
 * are; they follow when the setters are called again.
 */
#include "UI/MainWindow/PersonalCenter/UI_EditUserInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "Common/Constants.h"
#include "Common/IconPathsLoginDialogs.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/RoundPixmap.h"
#include "UI/Common/UI_PopupTips.h"
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"

namespace {

const char* const kConfirmActive =
    "QPushButton{   color:#FFFFFF;   font-size: 14px;   background-color:#FF801F;   border-radius:2px; }";
// This is a look only: the button stays enabled, and ConfirmChange itself turns an empty name
// away.
const char* const kConfirmIdle =
    "QPushButton{   color:#A6FFFFFF;   font-size: 14px;   background-color:#FF1F1F1F;   border:1px solid "
    "#33FFFFFF;   border-radius:2px; }";
const char* const kNameStyleEmpty =
    "QLineEdit{background: #1C1C1E;border: 1px solid rgba(255,255,255,0.2);border-radius: 2px;font-weight: "
    "400;font-size: 14px;color: rgba(255,255,255,0.85);}";
const char* const kNameStyleFilled =
    "QLineEdit{background: #1C1C1E;border: 1px solid rgba(255,255,255,0.2);border-radius: 2px;font-weight: "
    "400;font-size: 14px;color: #FFFFFF;}";

// One chooser serves all dialogs of the class and is created on first use. While it is empty,
// slot_EditPhoto falls back to the file dialog.
UI_EditUserInfo::FileChooser& Chooser() {
    static UI_EditUserInfo::FileChooser chooser;
    return chooser;
}

QLabel* Caption(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(120, 32);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* Value(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(200, 32);
    // Account data is shown literally; with automatic detection a value that looks like markup
    // would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* CopyButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(ICON_COPY));
    button->setIconSize(QSize(24, 24));
    return button;
}

// A row takes 10 margin + 120 caption + 10 + 200 value + 10 + 32 button = 382 px, and the name row
// reaches the same 382 with its 242 px edit (200 + 10 + 32). Changing one of these widths alone
// breaks the common right edge. The final stretch keeps a row at the left when its copy button is
// hidden.
QHBoxLayout* InfoRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->setContentsMargins(10, 0, 0, 0);
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch();
    return row;
}

}  // namespace

UI_EditUserInfo::UI_EditUserInfo(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_EditUserInfo"));
    setFixedSize(440, 440);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    pushButton_Close = MakeLoginCloseButton(this);
    pushButton_Close->setCursor(Qt::PointingHandCursor);
    QHBoxLayout* titleRow = TitleCloseRow(label_Title, pushButton_Close);
    titleRow->setContentsMargins(0, 0, 0, 10);
    grid->addLayout(titleRow, 0, 0);

    LineLabel = new QLabel(this);
    LineLabel->setObjectName(QStringLiteral("LineLabel"));
    LineLabel->setFixedHeight(1);
    LineLabel->setMinimumWidth(440);
    grid->addWidget(LineLabel, 1, 0);

    auto* photoRow = new QHBoxLayout();
    photoRow->setContentsMargins(0, 10, 0, 10);
    // The box has no layout: picture and button are placed by hand so that they can overlap. The
    // button ends at 60 + 60 = 120 and 88 + 32 = 120, the lower right corner, and lies over the
    // picture because it is created later.
    auto* photoBox = new QWidget(this);
    photoBox->setObjectName(QStringLiteral("widget"));
    photoBox->setFixedSize(120, 120);
    label_Photo = new QLabel(photoBox);
    label_Photo->setObjectName(QStringLiteral("label_Photo"));
    label_Photo->setGeometry(0, 0, 120, 120);
    label_Photo->setAlignment(Qt::AlignCenter);
    EditPhotoButton = new QPushButton(photoBox);
    EditPhotoButton->setObjectName(QStringLiteral("EditPhotoButton"));
    EditPhotoButton->setGeometry(60, 88, 60, 32);
    EditPhotoButton->setCursor(Qt::PointingHandCursor);
    photoRow->addStretch();
    photoRow->addWidget(photoBox);
    photoRow->addStretch();
    grid->addLayout(photoRow, 2, 0);

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(0, 20, 0, 0);
    rows->setSpacing(15);
    label_Name = Caption(this, QStringLiteral("label_Name"));
    lineEdit_Name = new QLineEdit(this);
    lineEdit_Name->setObjectName(QStringLiteral("lineEdit_Name"));
    lineEdit_Name->setFixedSize(242, 32);
    rows->addLayout(InfoRow({label_Name, lineEdit_Name}));
    label_ID = Caption(this, QStringLiteral("label_ID"));
    label_UserID = Value(this, QStringLiteral("label_UserID"));
    pushButton_CopyID = CopyButton(this, QStringLiteral("pushButton_CopyID"));
    rows->addLayout(InfoRow({label_ID, label_UserID, pushButton_CopyID}));
    label_Phone = Caption(this, QStringLiteral("label_Phone"));
    label_UserPhone = Value(this, QStringLiteral("label_UserPhone"));
    pushButton_CopyPhone = CopyButton(this, QStringLiteral("pushButton_CopyPhone"));
    rows->addLayout(InfoRow({label_Phone, label_UserPhone, pushButton_CopyPhone}));
    label_Email = Caption(this, QStringLiteral("label_Email"));
    label_UserEmail = Value(this, QStringLiteral("label_UserEmail"));
    pushButton_CopyEmail = CopyButton(this, QStringLiteral("pushButton_CopyEmail"));
    rows->addLayout(InfoRow({label_Email, label_UserEmail, pushButton_CopyEmail}));
    grid->addLayout(rows, 3, 0);

    // The expanding spacers in rows 8 and 10 share the spare height above and below the button;
    // the unused rows 4 to 7 take none, as the grid's spacing is 0.
    grid->addItem(new QSpacerItem(20, 38, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
    auto* confirmRow = new QHBoxLayout();
    ConfirmButton = new QPushButton(this);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    ConfirmButton->setMinimumSize(80, 32);
    ConfirmButton->setMaximumHeight(32);
    ConfirmButton->setCursor(Qt::PointingHandCursor);
    confirmRow->addStretch();
    confirmRow->addWidget(ConfirmButton);
    confirmRow->addStretch();
    grid->addLayout(confirmRow, 9, 0);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0);

    InitUi();
    ConnectSignals();
}

// The toast has no parent; it goes with the dialog.
UI_EditUserInfo::~UI_EditUserInfo() { delete m_pPopupTips; }

void UI_EditUserInfo::SetFileChooser(FileChooser chooser) { Chooser() = std::move(chooser); }

void UI_EditUserInfo::InitUi() {
    m_sChosenPhotoPath.clear();
    m_sPhotoPath.clear();
    m_strNickname.clear();
    m_pPopupTips = new UI_PopupTips();
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background: #1F1F1F;"));
    for (QLabel* label : {label_Name, label_ID, label_UserID, label_Phone, label_UserPhone, label_Email,
                          label_UserEmail})
        label->setStyleSheet(
            QStringLiteral("QLabel{font-weight: 400;font-size: 14px;color: rgba(255,255,255,0.65);}"));
    lineEdit_Name->setStyleSheet(QString::fromLatin1(kNameStyleEmpty));
    for (QPushButton* button : {pushButton_Close, pushButton_CopyID, pushButton_CopyPhone, pushButton_CopyEmail})
        button->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:#1F1F1F;}"));
    ConfirmButton->setStyleSheet(QString::fromLatin1(kConfirmActive));
    EditPhotoButton->setStyleSheet(
        QStringLiteral("QPushButton{background: #1C1C1E;border: 0.5px solid rgba(255,255,255,0.2);border-radius: "
                       "16px;font-weight: 400;font-size: 12px;color: #FFFFFF;}"));
    label_Title->setStyleSheet(QStringLiteral("font-weight: 500;font-size: 16px;color: rgba(255,255,255,0.85);"));
    LineLabel->setStyleSheet(QStringLiteral("border: 1px solid #333333;"));
    lineEdit_Name->setValidator(new QRegExpValidator(QRegExp(NICKNAME_PATTERN), lineEdit_Name));
    lineEdit_Name->setClearButtonEnabled(true);
    lineEdit_Name->setPlaceholderText(QObject::tr("Please Input Nickname"));
    // maxLength counts UTF-16 units, not bytes, so this is only a first cap; OnNameChanged reads
    // the same number back as the byte limit.
    lineEdit_Name->setMaxLength(kMaxNicknameBytes);
    SetTexts();
}

void UI_EditUserInfo::SetTexts() {
    label_Title->setText(QObject::tr("Personal Info Editing"));
    label_Name->setText(QObject::tr("Nickname"));
    label_ID->setText(QObject::tr("User ID"));
    label_Phone->setText(QObject::tr("PhoneNum"));
    label_Email->setText(QObject::tr("Email"));
    EditPhotoButton->setText(QObject::tr("Edit Photo"));
    ConfirmButton->setText(QObject::tr("Confirm The Change"));
}

void UI_EditUserInfo::ConnectSignals() {
    connect(lineEdit_Name, &QLineEdit::textChanged, this, &UI_EditUserInfo::OnNameChanged);
    connect(EditPhotoButton, &QPushButton::clicked, this, &UI_EditUserInfo::slot_EditPhoto);
    connect(pushButton_Close, &QPushButton::clicked, this, [this] {
        // The toast has no parent, so hiding the dialog would leave it on the screen.
        if (m_pPopupTips->isVisible()) m_pPopupTips->HideTips();
        hide();
    });
    connect(pushButton_CopyID, &QPushButton::clicked, this, [this] { Copy(label_UserID); });
    connect(pushButton_CopyPhone, &QPushButton::clicked, this, [this] { Copy(label_UserPhone); });
    connect(pushButton_CopyEmail, &QPushButton::clicked, this, [this] { Copy(label_UserEmail); });
    connect(ConfirmButton, &QPushButton::clicked, this, &UI_EditUserInfo::ConfirmChange);
}

// Returns the longest start of text that fits into limit bytes of UTF-8 without cutting a
// character in two. With limit 4, "a€b" counts 1, then 1 + 3 = 4, and b would make 5, so "a€"
// remains. With limit 7, two emoji of 4 bytes each are cut to one.
QString UI_EditUserInfo::TruncateUtf8(const QString& text, int limit) {
    if (text.toUtf8().size() <= limit) return text;
    QString result;
    int bytes = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const int length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString character = text.mid(i, length);
        const int size = character.toUtf8().size();
        if (bytes + size > limit) break;
        result += character;
        bytes += size;
        i += length;
    }
    return result;
}

// Runs for typed text and for setText alike. Shortening sets the text again and so enters this
// method a second time, where the text is within the limit and the recursion ends.
void UI_EditUserInfo::OnNameChanged(const QString& text) {
    ConfirmButton->setStyleSheet(QString::fromLatin1(text.isEmpty() ? kConfirmIdle : kConfirmActive));
    if (text.toUtf8().size() > lineEdit_Name->maxLength())
        lineEdit_Name->setText(TruncateUtf8(text, lineEdit_Name->maxLength()));
}

// Keeps the first character and everything from the one before the @ onwards: abcde@x becomes
// a***e@x. For a@x, at - 1 is 0, and the lower bound of 1 stops the single letter from appearing
// twice, giving a***@x. Text without an @, or starting with one, comes back unchanged.
QString UI_EditUserInfo::MaskEmail(const QString& email) {
    const int at = email.indexOf(QLatin1Char('@'));
    if (at < 0) return email;
    if (at == 0) {
        LOG(ERROR) << "contains not match the indexOf, EncodeEMAIL:" << email;
        return email;
    }
    return email.left(1) + QStringLiteral("***") + email.mid(std::max(at - 1, 1));
}

// Replaces the fourth to seventh digit: 01234567890 becomes 012****7890. With seven digits or
// fewer nothing follows the stars, as mid(7) is empty, so 12345 becomes 123****. An empty text, or
// one with a plus sign or spaces, does not match and is returned unchanged.
QString UI_EditUserInfo::MaskPhone(const QString& phone) {
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (!digitsOnly.match(phone).hasMatch()) return phone;
    return phone.left(3) + QStringLiteral("****") + phone.mid(7);
}

void UI_EditUserInfo::SetUserInfo(AccountInfo_t info) {
    const QString email = MaskEmail(info.email);
    const QString phone = MaskPhone(info.phone);
    lineEdit_Name->setStyleSheet(QString::fromLatin1(kNameStyleFilled));
    lineEdit_Name->setText(info.name);
    label_UserID->setText(info.uid);
    label_UserPhone->setText(phone);
    label_UserEmail->setText(email);
    // Both masks return an empty value as empty, so testing the masked text also tells whether the
    // account has a phone or an email.
    pushButton_CopyPhone->setVisible(!phone.isEmpty());
    pushButton_CopyEmail->setVisible(!email.isEmpty());
    pushButton_CopyID->setVisible(true);
    // ConfirmChange compares the edited name with this one to decide whether there is a change to
    // send.
    m_strNickname = info.name.toStdString();
}

void UI_EditUserInfo::SetUserPhoto(QString sPhotoPath) {
    // A missing or unreadable picture is replaced by the default icon before the path is stored,
    // so m_sPhotoPath holds the icon's path in that case.
    if (QPixmap(sPhotoPath).isNull()) sPhotoPath = ICON_LOGIN_DEFAULT_USER;
    SetRoundPhoto(sPhotoPath);
    m_sPhotoPath = sPhotoPath;
    // The preview of a choice not confirmed is gone: what a confirmation sends is what the dialog shows.
    m_sChosenPhotoPath.clear();
}

// Runs a default-constructed account through the same setters, so the remembered name and photo
// and an unconfirmed choice are reset together with the display.
void UI_EditUserInfo::ClearUserInfo() {
    SetUserInfo(AccountInfo_t());
    SetUserPhoto(ICON_LOGIN_DEFAULT_USER);
}

void UI_EditUserInfo::SetRoundPhoto(const QString& path) {
    const QPixmap source(path);
    // An unreadable file leaves the former picture in place.
    if (source.isNull()) return;
    label_Photo->setPixmap(RoundPixmap(source, QSize(120, 120)));
}

void UI_EditUserInfo::slot_EditPhoto() {
    m_sChosenPhotoPath = Chooser() ? Chooser()()
                                   : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                  QStringLiteral("Images (*.png *.jpg *.jpeg);;All (*)"));
    // A cancelled file dialog returns an empty path, which loads as a null image and ends here.
    // The test loads the image because the filter also offers all files.
    if (QImage(m_sChosenPhotoPath).isNull()) {
        LOG(WARNING) << "orgImage isNull!";
        return;
    }
    SetRoundPhoto(m_sChosenPhotoPath);
}

void UI_EditUserInfo::ConfirmChange() {
    const std::string name = lineEdit_Name->text().toStdString();
    // The placeholder text typed in as a name counts as no name; in both cases the dialog stays
    // open and nothing is sent.
    if (name.empty() || name == QObject::tr("Please Input Nickname").toStdString()) return;
    // Hiding comes first, so directly connected receivers of the signals below run with the dialog
    // already out of view.
    hide();
    if (name != m_strNickname) emit sig_ChangeUserNickName(name);
    // A chosen photo belongs to this one confirmation.
    const QString chosen = m_sChosenPhotoPath;
    m_sChosenPhotoPath.clear();
    // The path is empty when no choice is pending, and picking the file that is already the
    // current photo is no change either.
    if (!chosen.isEmpty() && chosen != m_sPhotoPath) {
        LOG(ERROR) << "image path:" << chosen;
        emit sig_ChangeUserPhoto(chosen.toStdString());
    }
}

// The clipboard gets the text on the label, so phone and email are copied in the masked form that
// the dialog shows.
void UI_EditUserInfo::Copy(QLabel* label) {
    // Centres the toast under the dialog with a gap of 20: for a dialog at 100, 50 and a toast 200
    // wide, x is 100 + 220 - 100 = 220 and y is 50 + 440 + 20 = 510.
    m_pPopupTips->move(x() + width() / 2 - m_pPopupTips->width() / 2, y() + height() + 20);
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        m_pPopupTips->SetText(QObject::tr("Copied Failed"));
        m_pPopupTips->ShowTips(1);
        return;
    }
    clipboard->setText(label->text(), QClipboard::Clipboard);
    m_pPopupTips->SetText(QObject::tr("Successful replication"));
    m_pPopupTips->ShowTips(1);
}
