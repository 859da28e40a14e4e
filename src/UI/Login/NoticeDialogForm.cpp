/*
 * Builds the common frame of small notice dialogs and hands back pointers to its widgets. Build
 * sizes the dialog, stacks title row, separator, text row and button row in one column, then sets
 * window flags and styles. The widgets are children of the dialog, which deletes them, so the
 * returned struct is a plain set of pointers and must not be used after the dialog is gone.
 */
#include "UI/Login/NoticeDialogForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "Common/IconPathsLoginDialogs.h"
#include "Common/ThemeStyles.h"

namespace {

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

// Call it once for a dialog that has no layout yet, since Qt accepts only one layout on a widget.
NoticeDialogForm NoticeDialogForm::Build(QWidget* dialog, const QString& objectName,
                                         const QStringList& buttonNames, const QString& frameStyle) {
    NoticeDialogForm form;

    dialog->setObjectName(objectName);
    dialog->resize(635, 200);
    dialog->setMinimumSize(560, 200);
    // Minimum and maximum height are both 200, so only the width can change, from 560 upwards.
    dialog->setMaximumHeight(200);

    auto* column = new QVBoxLayout(dialog);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 5);

    // Title row; the left spacer balances the close button so that the title stays centred.
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(0, 0, 20, 0);
    form.title = new QLabel(dialog);
    form.title->setObjectName(QStringLiteral("Title"));
    form.title->setFixedHeight(32);
    form.title->setAlignment(Qt::AlignCenter);
    form.close = new QPushButton(dialog);
    form.close->setObjectName(QStringLiteral("pushButton_Close"));
    form.close->setCursor(Qt::PointingHandCursor);
    form.close->setIcon(QIcon(ICON_DEVICEMANAGE_CLOSE));
    form.close->setFixedSize(32, 32);
    // 52 is the 32 pixel close button plus the 20 pixel right margin of the row.
    titleRow->addSpacerItem(new QSpacerItem(52, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(form.title);
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(form.close);
    column->addLayout(titleRow);

    form.line = new QLabel(dialog);
    form.line->setObjectName(QStringLiteral("Line"));
    form.line->setFixedHeight(1);
    form.line->setMinimumWidth(560);
    form.line->setMaximumWidth(9999);
    column->addWidget(form.line);

    auto* tipsRow = new QHBoxLayout();
    form.tips = new QLabel(dialog);
    form.tips->setObjectName(QStringLiteral("LabelTips"));
    form.tips->setFixedHeight(100);
    form.tips->setAlignment(Qt::AlignCenter);
    tipsRow->addSpacerItem(Expanding());
    tipsRow->addWidget(form.tips);
    tipsRow->addSpacerItem(Expanding());
    column->addLayout(tipsRow);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addSpacerItem(Expanding());
    // Appending in the order of the names lets the caller find a button by its index: the first
    // name is buttons.at(0). An empty list leaves a row of spacers only.
    for (const QString& name : buttonNames) {
        auto* button = new QPushButton(dialog);
        button->setObjectName(name);
        button->setFixedSize(80, 32);
        button->setCursor(Qt::PointingHandCursor);
        buttonRow->addWidget(button);
        form.buttons.append(button);
    }
    buttonRow->addSpacerItem(Expanding());
    column->addLayout(buttonRow);

    dialog->setWindowModality(Qt::ApplicationModal);
    // Changing window flags hides a widget that is already visible, so this belongs before the
    // dialog is first shown.
    dialog->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_StyledBackground);

    form.close->setStyleSheet(NOTICE_DIALOG_BACKGROUND_STYLE);
    form.title->setStyleSheet(NOTICE_DIALOG_TEXT_16_STYLE);
    form.tips->setStyleSheet(NOTICE_DIALOG_TEXT_14_STYLE);
    form.line->setStyleSheet(QStringLiteral("border: 1px solid #33FFFFFF;"));
    // A style sheet on the dialog also reaches its children; the sheets set on the single widgets
    // above win where both set the same property.
    dialog->setStyleSheet(frameStyle);

    return form;
}
