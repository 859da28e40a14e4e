#pragma once

#include <QString>
#include <functional>

#include "Common/SharedTypes.h"
#include "UI/Common/UI_MoveWidget.h"

class QComboBox;
class QLabel;
class QPushButton;
class UI_ChangeLanguageTips;
class UI_PopupTips;
class UI_PushButton;

// The settings dialog: language (confirmed, then a restart), picture and video folders and the
// automatic pause of long viewing. Every change is stored at once. Dragged by its top 40 pixels.
class UI_SystemSetting : public UI_MoveWidget {
    Q_OBJECT
public:
    using FolderChooser = std::function<QString()>;

    explicit UI_SystemSetting(QWidget* parent = nullptr);
    ~UI_SystemSetting() override;

    // Replaces the folder dialog (tests); an empty chooser restores it.
    static void SetFolderChooser(FolderChooser chooser);
    // True when a file can be created in the folder.
    static bool IsWritableFolder(const QString& folder);

    UI_ChangeLanguageTips* languageTips() const { return m_pLanguageTips; }
    UI_PopupTips* folderTips() const { return m_pFolderTips; }

signals:
    void sig_ChangeLanguage(LanguageStyle language);
    void sig_CheckState(bool bChecked);

private:
    void InitUi();
    void SetTexts();
    void ConnectSignals();
    void EditFolder(QLabel* label, bool (*store)(const QString&));
    void OpenFolder(QLabel* label);
    void OnLanguageChosen();
    void OnSwitchLanguage(bool bChange);
    void OnCheckClicked();

    QLabel* label_Title = nullptr;
    QLabel* label_Line = nullptr;
    QPushButton* pushButton_Close = nullptr;
    QLabel* label_Language = nullptr;
    QComboBox* comboBox_Language = nullptr;
    QLabel* label_PhotoPath = nullptr;
    QLabel* label_SavePhotoPath = nullptr;
    QPushButton* pushButton_EditPhotoPath = nullptr;
    QPushButton* pushButton_OpenPhotoPath = nullptr;
    QLabel* label_VideoPath = nullptr;
    QLabel* label_SaveVideoPath = nullptr;
    QPushButton* pushButton_EditVideoPath = nullptr;
    QPushButton* pushButton_OpenVideoPath = nullptr;
    QLabel* label_VideoAutoPause = nullptr;
    UI_PushButton* pushButton_Check = nullptr;
    QLabel* label_VideoAutoPauseTips = nullptr;
    UI_ChangeLanguageTips* m_pLanguageTips = nullptr;
    UI_PopupTips* m_pFolderTips = nullptr;
    QString m_sCurLanguage;
};
