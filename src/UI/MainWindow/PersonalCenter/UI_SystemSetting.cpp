/*
 * Builds the settings dialog for language, photo folder, video folder and automatic video pause,
 * and fills it from ConfigMgr once, at construction. Afterwards each control writes its own change
 * straight to ConfigMgr; there is no common save step. A folder must pass a write test first, and
 * a language choice must be confirmed in a second dialog. Language and pause changes also leave as
 * signals, after the value is stored.
 */
#include "UI/MainWindow/PersonalCenter/UI_SystemSetting.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include "Common/ConfigMgr.h"
#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/Translate.h"
#include "UI/Common/UI_PopupTips.h"
#include "UI/Common/UI_PushButton.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"
#include "UI/MainWindow/PersonalCenter/UI_ChangeLanguageTips.h"

namespace {

// The two states of pushButton_Check, as handed to SetState and read back with GetState.
// OnCheckClicked ignores a button in any other state.
constexpr int kChecked = 66;
constexpr int kUnchecked = 67;

// Holds the replacement for the folder dialog, one for all instances. It is created on first use
// and returned by reference so that SetFolderChooser can assign to it; while it is empty,
// EditFolder opens the real dialog.
UI_SystemSetting::FolderChooser& Chooser() {
    static UI_SystemSetting::FolderChooser chooser;
    return chooser;
}

// Creates a row's caption, right-aligned so that its text ends next to the control it names.
QLabel* Caption(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumSize(120, 25);
    label->setMaximumSize(200, 25);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* PathButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(49, 32);
    button->setIconSize(QSize(24, 24));
    return button;
}

QHBoxLayout* SettingRow() {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    return row;
}

// Plain functions with one signature, so that EditFolder can take either of them as a function
// pointer and needs no knowledge of which folder it edits.
bool StorePhotoPath(const QString& folder) { return ConfigMgr::instance().SetPhotoPath(folder); }
bool StoreVideoPath(const QString& folder) { return ConfigMgr::instance().SetVideoPath(folder); }

}  // namespace

UI_SystemSetting::UI_SystemSetting(QWidget* parent) : UI_MoveWidget(parent) {
    QGridLayout* grid = MakeDialogGrid(this, "UI_SystemSetting", QSize(1014, 292), QSize(1014, 292));

    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(16, 8, 6, 8);
    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setMinimumHeight(24);
    pushButton_Close = new QPushButton(this);
    pushButton_Close->setObjectName(QStringLiteral("pushButton_Close"));
    pushButton_Close->setFixedSize(20, 20);
    pushButton_Close->setCursor(Qt::PointingHandCursor);
    pushButton_Close->setIcon(QIcon(QStringLiteral(":/img/icon/Login/close.png")));
    pushButton_Close->setIconSize(QSize(20, 20));
    titleRow->addStretch();
    titleRow->addWidget(label_Title);
    titleRow->addStretch();
    titleRow->addWidget(pushButton_Close);
    label_Line = AddHeadOverLine(grid, this, titleRow, 8);

    auto* rows = new QVBoxLayout();
    rows->setContentsMargins(24, 0, 0, 0);
    rows->setSpacing(16);

    auto* languageRow = SettingRow();
    label_Language = Caption(this, QStringLiteral("label_Language"));
    comboBox_Language = new QComboBox(this);
    comboBox_Language->setObjectName(QStringLiteral("comboBox_Language"));
    comboBox_Language->setMinimumSize(200, 32);
    // The order is fixed: index 0 is Chinese and index 1 is English in InitUi, OnLanguageChosen
    // and OnSwitchLanguage. Each name is written in its own language and not translated.
    comboBox_Language->addItems({QStringLiteral("简体中文"), QStringLiteral("English")});
    languageRow->addWidget(label_Language);
    languageRow->addWidget(comboBox_Language);
    languageRow->addStretch();
    rows->addLayout(languageRow);

    // Builds one folder row and stores its widgets in the members passed by reference. The kind
    // goes into the object names: "Photo" gives label_PhotoPath, label_SavePhotoPath,
    // pushButton_EditPhotoPath and pushButton_OpenPhotoPath.
    auto folderRow = [this, rows](QLabel*& caption, QLabel*& path, QPushButton*& edit, QPushButton*& open,
                                  const QString& kind) {
        auto* row = SettingRow();
        caption = Caption(this, QStringLiteral("label_%1Path").arg(kind));
        path = new QLabel(this);
        path->setObjectName(QStringLiteral("label_Save%1Path").arg(kind));
        path->setMinimumSize(637, 32);
        // A folder name may contain characters that look like markup; plain text shows them as
        // they are.
        path->setTextFormat(Qt::PlainText);
        edit = PathButton(this, QStringLiteral("pushButton_Edit%1Path").arg(kind));
        open = PathButton(this, QStringLiteral("pushButton_Open%1Path").arg(kind));
        row->addWidget(caption);
        row->addWidget(path);
        row->addWidget(edit);
        row->addWidget(open);
        row->addStretch();
        rows->addLayout(row);
    };
    folderRow(label_PhotoPath, label_SavePhotoPath, pushButton_EditPhotoPath, pushButton_OpenPhotoPath,
              QStringLiteral("Photo"));
    folderRow(label_VideoPath, label_SaveVideoPath, pushButton_EditVideoPath, pushButton_OpenVideoPath,
              QStringLiteral("Video"));

    auto* pauseRow = SettingRow();
    label_VideoAutoPause = Caption(this, QStringLiteral("label_VideoAutoPause"));
    pushButton_Check = new UI_PushButton(this);
    pushButton_Check->setObjectName(QStringLiteral("pushButton_Check"));
    pushButton_Check->setFixedSize(15, 15);
    pushButton_Check->setCursor(Qt::PointingHandCursor);
    label_VideoAutoPauseTips = new QLabel(this);
    label_VideoAutoPauseTips->setObjectName(QStringLiteral("label_VideoAutoPauseTips"));
    label_VideoAutoPauseTips->setMinimumWidth(260);
    label_VideoAutoPauseTips->setFixedHeight(24);
    pauseRow->addWidget(label_VideoAutoPause);
    pauseRow->addWidget(pushButton_Check);
    pauseRow->addWidget(label_VideoAutoPauseTips);
    pauseRow->addStretch();
    rows->addLayout(pauseRow);
    grid->addLayout(rows, 1, 0);
    // Takes up the height left over, so the rows stay together at the top.
    grid->addItem(new QSpacerItem(20, 60, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    // InitUi selects the stored language before ConnectSignals listens to the combo box, so
    // opening the settings asks no language question. It also creates the m_pLanguageTips that
    // ConnectSignals connects.
    InitUi();
    ConnectSignals();
}

UI_SystemSetting::~UI_SystemSetting() {
    // Both were created without a parent, so they are not deleted with the child widgets.
    delete m_pLanguageTips;
    delete m_pFolderTips;
}

void UI_SystemSetting::SetFolderChooser(FolderChooser chooser) { Chooser() = std::move(chooser); }

// Tells whether files can be created in the folder, by creating one. An empty path, a missing
// folder or a path to a file gives false.
bool UI_SystemSetting::IsWritableFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    // Access rights, ACLs and read-only mounts all show in an attempt to create a file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    // Opening creates the file, with the XXXXXX replaced by a unique part so that no existing file
    // is hit. The probe removes it again when it goes out of scope on return.
    return probe.open();
}

void UI_SystemSetting::InitUi() {
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    // A defined state to start from; the configured value replaces it at the end of InitUi.
    pushButton_Check->SetState(kUnchecked);
    SetTexts();
    m_pLanguageTips = new UI_ChangeLanguageTips();
    m_pFolderTips = new UI_PopupTips();
    m_sCurLanguage.clear();

    label_Title->setStyleSheet(QStringLiteral("font-size: 16px;color: #D9FFFFFF;border:none;"));
    for (QLabel* caption : {label_Language, label_PhotoPath, label_VideoPath, label_VideoAutoPause})
        caption->setStyleSheet(QStringLiteral("font-size: 14px;color: #A6FFFFFF;border:none;"));
    for (QLabel* path : {label_SavePhotoPath, label_SaveVideoPath})
        path->setStyleSheet(
            QStringLiteral("font-size: 14px;color: #D9FFFFFF;border: 1px solid #333333;border-radius: 2px;"));
    comboBox_Language->setStyleSheet(
        QStringLiteral("font-size: 14px;color: #D9FFFFFF;text-align: center;background: #1C1C1E;border: 1px solid "
                       "#333333;border-radius: 2px;"));
    pushButton_Close->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:#1F1F1F;}"));
    label_VideoAutoPauseTips->setStyleSheet(SYSTEM_SETTING_WARNING_STYLE);
    pushButton_EditPhotoPath->setStyleSheet(BUTTON_EDIT_PATH_STYLE);
    pushButton_EditVideoPath->setStyleSheet(BUTTON_EDIT_PATH_STYLE);
    pushButton_OpenPhotoPath->setStyleSheet(BUTTON_OPEN_PATH_STYLE);
    pushButton_OpenVideoPath->setStyleSheet(BUTTON_OPEN_PATH_STYLE);

    const ConfigMgr& config = ConfigMgr::instance();
    // Anything other than LANGUAGE_EN_US counts as Chinese, so an unset or unknown value still
    // selects an entry.
    if (config.GetCurLanguage() == LANGUAGE_EN_US) {
        m_sCurLanguage = LANGUAGE_EN_US;
        comboBox_Language->setCurrentIndex(1);
    } else {
        m_sCurLanguage = LANGUAGE_ZH_CN;
        comboBox_Language->setCurrentIndex(0);
    }
    // From here on the labels hold the current folders: OpenFolder reads the path back from the
    // label, not from ConfigMgr.
    label_SavePhotoPath->setText(config.GetPhotoPath());
    label_SaveVideoPath->setText(config.GetVideoPath());
    pushButton_Check->SetState(config.GetVideoAutoPause() ? kChecked : kUnchecked);
    setStyleSheet(QStringLiteral("background-color:#1F1F1F;border:1px solid #333333;"));
}

// Looks up the texts with the translator installed at the time of the call; a later change of
// translator shows only after another call.
void UI_SystemSetting::SetTexts() {
    label_Title->setText(QObject::tr("SystemSetting"));
    label_Language->setText(QObject::tr("Language"));
    label_PhotoPath->setText(QObject::tr("Picture save path"));
    label_VideoPath->setText(QObject::tr("Video save path"));
    label_VideoAutoPause->setText(QObject::tr("Video auto pauses"));
    label_VideoAutoPauseTips->setText(QObject::tr("Pause 20min"));
    pushButton_EditPhotoPath->setToolTip(QObject::tr("edit save path"));
    pushButton_EditVideoPath->setToolTip(QObject::tr("edit save path"));
    pushButton_OpenPhotoPath->setToolTip(QObject::tr("Open file directory"));
    pushButton_OpenVideoPath->setToolTip(QObject::tr("Open file directory"));
}

void UI_SystemSetting::ConnectSignals() {
    // The label and the store function must belong to the same folder, as EditFolder cannot tell a
    // mismatch.
    connect(pushButton_EditPhotoPath, &QPushButton::clicked, this,
            [this] { EditFolder(label_SavePhotoPath, &StorePhotoPath); });
    connect(pushButton_OpenPhotoPath, &QPushButton::clicked, this, [this] { OpenFolder(label_SavePhotoPath); });
    connect(pushButton_EditVideoPath, &QPushButton::clicked, this,
            [this] { EditFolder(label_SaveVideoPath, &StoreVideoPath); });
    connect(pushButton_OpenVideoPath, &QPushButton::clicked, this, [this] { OpenFolder(label_SaveVideoPath); });
    connect(comboBox_Language, &QComboBox::currentTextChanged, this, &UI_SystemSetting::OnLanguageChosen);
    connect(m_pLanguageTips, &UI_ChangeLanguageTips::sig_SwitchLanguage, this, &UI_SystemSetting::OnSwitchLanguage);
    // Only hides the dialog, so it can be shown again with its widgets as they are.
    connect(pushButton_Close, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_Check, &QPushButton::clicked, this, &UI_SystemSetting::OnCheckClicked);
}

// Asks for a folder, tests it, then shows it in the label and stores it. A cancelled dialog gives
// an empty path and changes nothing, and a refused folder leaves both the label and the
// configuration as they were.
void UI_SystemSetting::EditFolder(QLabel* label, bool (*store)(const QString&)) {
    // The first call fetches the stored function, the second pair of parentheses runs it.
    const QString folder = Chooser() ? Chooser()()
                                     : QFileDialog::getExistingDirectory(nullptr, QObject::tr("Open Directory"),
                                                                         QDir::homePath(), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return;
    if (!IsWritableFolder(folder)) {
        LOG(WARNING) << "Save folder refused, not writable: " << folder;
        m_pFolderTips->SetText(QObject::tr("Folder Not Writable"));
        // Centres the message below the dialog with a gap of 20. With the dialog at (100, 50),
        // sized 1014 by 292, and a message 200 wide, x is 100 + 507 - 100 = 507 and y is 50 + 292
        // + 20 = 362.
        m_pFolderTips->move(x() + width() / 2 - m_pFolderTips->width() / 2, y() + height() + 20);
        m_pFolderTips->ShowTips(2);
        return;
    }
    label->setText(folder);
    store(folder);
}

void UI_SystemSetting::OpenFolder(QLabel* label) {
    const QString folder = label->text();
    // The folder may have been removed or renamed since it was chosen; then the click does
    // nothing.
    if (!QFileInfo(folder).isDir()) return;
    // fromLocalFile encodes characters such as # and %, which would otherwise be read as parts of
    // a URL.
    UI_UrlOpener::Open(QUrl::fromLocalFile(folder));
}

// Only opens the question; nothing is stored until sig_SwitchLanguage brings the answer to
// OnSwitchLanguage. With no entry selected the index is -1 and no question appears.
void UI_SystemSetting::OnLanguageChosen() {
    const int index = comboBox_Language->currentIndex();
    if (index == 0 || index == 1) m_pLanguageTips->show();
}

void UI_SystemSetting::OnSwitchLanguage(bool bChange) {
    const int index = comboBox_Language->currentIndex();
    if (!bChange) {
        comboBox_Language->setCurrentIndex(m_sCurLanguage == LANGUAGE_EN_US ? 1 : 0);
        return;
    }
    // The entry selected at the moment of the answer decides. Index 1, for example, stores
    // LANGUAGE_EN_US and then emits Language_EN_US, so receivers that read ConfigMgr already find
    // the new language.
    if (index == 0) {
        ConfigMgr::instance().SetLanguage(LANGUAGE_ZH_CN, false);
        emit sig_ChangeLanguage(Language_ZH_CN);
    } else if (index == 1) {
        ConfigMgr::instance().SetLanguage(LANGUAGE_EN_US, false);
        emit sig_ChangeLanguage(Language_EN_US);
    }
}

// Flips the switch: the button state first, then the configuration, then the signal. A click at
// kChecked sets kUnchecked, stores false and emits false, so the three agree when receivers run.
void UI_SystemSetting::OnCheckClicked() {
    switch (pushButton_Check->GetState()) {
        case kChecked:
            pushButton_Check->SetState(kUnchecked);
            ConfigMgr::instance().SetVideoAutoPause(false);
            emit sig_CheckState(false);
            break;
        case kUnchecked:
            pushButton_Check->SetState(kChecked);
            ConfigMgr::instance().SetVideoAutoPause(true);
            emit sig_CheckState(true);
            break;
        default:
            break;
    }
}
