#pragma once

#include <QObject>
#include <QTranslator>
#include <memory>

class QWidget;

// Composition root: installs the translator, then creates and owns the program's objects and windows.
class WindowManage : public QObject {
    Q_OBJECT
public:
    explicit WindowManage(bool english, QObject* parent = nullptr);
    ~WindowManage() override;

    bool isEnglish() const { return m_english; }
    QWidget* mainWindow() const { return m_window.get(); }

private:
    void InstallTranslator();

    bool m_english;
    QTranslator m_translator;
    std::unique_ptr<QWidget> m_window;
};
