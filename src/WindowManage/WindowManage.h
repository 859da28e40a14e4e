#pragma once

#include <QObject>
#include <QString>

class BL_ConfigInfo;
class BL_Login;
class QTranslator;
class QWidget;
class UI_MainLogin;

// Composition root: installs the translation, creates the business objects and the windows once, wires
// their signals to each other and starts the remembered-sign-in check that brings the first window up.
class WindowManage : public QObject {
    Q_OBJECT
public:
    explicit WindowManage(bool english, QObject* parent = nullptr);
    ~WindowManage() override;

    bool isEnglish() const { return m_language == 1; }
    // The window on screen at start: the login window.
    QWidget* mainWindow() const;
    UI_MainLogin* loginWindow() const { return m_loginWindow; }
    BL_Login* signInLogic() const { return m_login; }
    BL_ConfigInfo* customerConfig() const { return m_configInfo; }

public slots:
    // The cloud sign-in succeeded and delivered the device cloud's authorisation code.
    void slot_AuthCode(QString sAuthCode);

private:
    void InitObjects(bool english);
    void ConnectLoginSignals();

    QTranslator* m_translator = nullptr;
    BL_Login* m_login = nullptr;
    BL_ConfigInfo* m_configInfo = nullptr;
    UI_MainLogin* m_loginWindow = nullptr;
    int m_language = 0;
};
