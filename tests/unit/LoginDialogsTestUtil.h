#pragma once

// Shared pieces of the login-dialog tests: interface language switching, screenshots and the check
// that a drawn picture is not blank.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QSet>
#include <QTranslator>
#include <QWidget>
#include <memory>

#include "PictureProbe.h"
#include "Common/ConfigMgr.h"

namespace LoginDialogsTest {

// Installs the compiled translation of a language and stores it as the interface language, for the
// lifetime of the object. Build the widget after creating it.
class Language {
public:
    explicit Language(const QString& code) {
        ConfigMgr::instance().SetLanguage(code, false);
        const QString file = code == QLatin1String("en-US")
                                 ? QStringLiteral(":/trans/translate/KVS_en_US.qm")
                                 : QStringLiteral(":/trans/translate/KVS_zh_CN.qm");
        m_loaded = m_translator.load(file);
        if (m_loaded) QCoreApplication::installTranslator(&m_translator);
    }
    ~Language() {
        if (m_loaded) QCoreApplication::removeTranslator(&m_translator);
    }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

inline QString shotPath(const QString& name) {
    const QString dir = QStringLiteral(KVS_BINARY_DIR "/screenshots/");
    QDir().mkpath(dir);
    return dir + name + QStringLiteral(".png");
}

// Saves what the widget shows; false when nothing could be grabbed or written.
inline bool saveShot(QWidget* widget, const QString& name) {
    widget->ensurePolished();
    if (widget->layout()) widget->layout()->activate();
    // Nested layouts and scroll areas settle through posted events.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QPixmap pixmap = widget->grab();
    return !pixmap.isNull() && pixmap.save(shotPath(name));
}


}  // namespace LoginDialogsTest
