/*
 * Lays out a placeholder page of an icon above two centred text lines, for a device tree without
 * rows. The constructor builds the widgets first, then styles them and fills in the texts through
 * RefreshTexts, which the owner can call again later.
 */
#include "UI/MainWindow/DeviceTree/UI_DeviceTreeEmpty.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>

#include "Common/Constants.h"
#include "Common/Translate.h"

UI_DeviceTreeEmpty::UI_DeviceTreeEmpty(QWidget* parent) : QWidget(parent) {
    // Must come first: the label pointers are null until the form is built, and the lines below
    // use them.
    BuildForm();
    setAttribute(Qt::WA_TranslucentBackground, true);
    label_NoDevice->setStyleSheet(DEVTREE_EMPTY_TEXT_STYLE);
    label_addByApp->setStyleSheet(DEVTREE_EMPTY_HINT_STYLE);
    label_Icon->setStyleSheet(QStringLiteral("border:none;"));
    label_Icon->setPixmap(QPixmap(ICON_DEVICE_EMPTY));
    RefreshTexts();
}

void UI_DeviceTreeEmpty::BuildForm() {
    setObjectName(QStringLiteral("UI_DeviceTreeEmpty"));
    resize(238, 226);
    setMinimumHeight(170);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* iconRow = new QHBoxLayout();
    // Equal expanding spacers on both sides keep the icon in the middle at whatever width the page
    // gets; the two text rows use the same arrangement.
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_Icon = new QLabel(this);
    label_Icon->setObjectName(QStringLiteral("label_Icon"));
    label_Icon->setFixedSize(92, 92);
    // Stretches the pixmap to the fixed 92 by 92 square, so the size of the image file does not
    // affect the layout.
    label_Icon->setScaledContents(true);
    iconRow->addWidget(label_Icon);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(iconRow, 0, 0);

    auto* textRow = new QHBoxLayout();
    textRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_NoDevice = new QLabel(this);
    label_NoDevice->setObjectName(QStringLiteral("label_NoDevice"));
    label_NoDevice->setMaximumHeight(22);
    label_NoDevice->setAlignment(Qt::AlignCenter);
    label_NoDevice->setWordWrap(true);
    label_NoDevice->setTextFormat(Qt::PlainText);
    textRow->addWidget(label_NoDevice);
    textRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(textRow, 1, 0);

    auto* hintRow = new QHBoxLayout();
    // Reads back the current margins so that only the bottom one changes, to 10.
    hintRow->setContentsMargins(hintRow->contentsMargins().left(), hintRow->contentsMargins().top(),
                                hintRow->contentsMargins().right(), 10);
    hintRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_addByApp = new QLabel(this);
    label_addByApp->setObjectName(QStringLiteral("label_addByApp"));
    label_addByApp->setMinimumHeight(22);
    label_addByApp->setAlignment(Qt::AlignCenter);
    label_addByApp->setWordWrap(true);
    label_addByApp->setTextFormat(Qt::PlainText);
    hintRow->addWidget(label_addByApp);
    hintRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(hintRow, 2, 0);

    // The last grid row takes the spare height, which keeps the icon and texts together at the top
    // instead of spreading them out.
    grid->addItem(new QSpacerItem(20, 44, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
}

// Fetches the translations anew at each call. UI_Equipment calls this just before it shows the
// page, so the texts are looked up again at that moment.
void UI_DeviceTreeEmpty::RefreshTexts() {
    label_NoDevice->setText(Tr("No Device"));
    label_addByApp->setText(Tr("Add Device by App"));
}
