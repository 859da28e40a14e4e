#include "WindowManage/WindowManage.h"

#include <QApplication>
#include <QWidget>

#include "Common/Constants.h"
#include "Common/Log.h"
#include "Common/Translate.h"

WindowManage::WindowManage(bool english, QObject* parent) : QObject(parent), m_english(english) {
    InstallTranslator();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(Tr("Title%1").arg(QString()));
    m_window->setStyleSheet(QStringLiteral("background-color:#1F1F1F;"));
    m_window->resize(1280, 720);
    m_window->show();
}

WindowManage::~WindowManage() = default;

void WindowManage::InstallTranslator() {
    const QString file = m_english ? TRANSLATION_EN_US : TRANSLATION_ZH_CN;
    if (!m_translator.load(file)) {
        LOG(ERROR) << "cannot load translation " << file;
        return;
    }
    QCoreApplication::installTranslator(&m_translator);
}
