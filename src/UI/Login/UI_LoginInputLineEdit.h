#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;
class QPushButton;

// Input field of the login pages: a small icon at the left and a button at the right whose role
// depends on the mode (0 region field: opens the picker; 1 account field: hidden; 2 password field:
// shows or hides the password).
class UI_LoginInputLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Mode { ModeRegion = 0, ModeAccount = 1, ModePassword = 2 };

    explicit UI_LoginInputLineEdit(QWidget* parent = nullptr);

    void SetMode(const QString& iconPath, const QString& buttonIconPath, const QString& placeholder,
                 int mode);
    int mode() const { return m_mode; }

    QLabel* iconLabel() const { return m_iconLabel; }
    QPushButton* trailingButton() const { return m_button; }

signals:
    // The trailing button was pressed in the region mode.
    void ShowRegionSignal();

private:
    void onButtonClicked();
    void TogglePasswordVisible();

    QLabel* m_iconLabel = nullptr;
    QPushButton* m_button = nullptr;
    int m_mode = ModeRegion;
};
