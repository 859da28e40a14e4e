/*
 * Lays out one centred label in a one-cell grid; its height is pinned to 32 pixels while its width
 * follows the strip, and its text is translated once, at construction, so a later language change
 * does not reach it.
 */
#include "UI_LiveLoading.h"

#include <QGridLayout>
#include <QLabel>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_LiveLoading::UI_LiveLoading(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UI_LiveLoading"));
    resize(306, 49);
    setWindowTitle(Tr("Form"));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumSize(0, 32);
    label->setMaximumSize(16777215, 32);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0);

    setStyleSheet(LIVE_LOADING_BACKGROUND_STYLE);
    label->setStyleSheet(LIVE_LOADING_TEXT_STYLE);
    label->setText(Tr("Live Loading"));
}

UI_LiveLoading::~UI_LiveLoading() = default;
