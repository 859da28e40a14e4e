#pragma once
// Switches the test process between the two shipped languages.
#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

#include "Common/Constants.h"

class TestLanguage {
public:
    // A data table with one row per language: column "english".
    static void addRows() {
        QTest::addColumn<bool>("english");
        QTest::newRow("en") << true;
        QTest::newRow("zh") << false;
    }
    ~TestLanguage() { QCoreApplication::removeTranslator(&m_translator); }
    bool use(bool english) {
        QCoreApplication::removeTranslator(&m_translator);
        if (!m_translator.load(english ? TRANSLATION_EN_US : TRANSLATION_ZH_CN)) return false;
        return QCoreApplication::installTranslator(&m_translator);
    }

private:
    QTranslator m_translator;
};
