/*
 * Builds the shared head of a dialog in one static call: it sizes the dialog, installs a grid as
 * its layout and fills cell 0, 0 with a column made of the title row and a thin line. The widgets
 * are children of the dialog, so Qt deletes them with it. The returned struct holds plain
 * pointers, and the title still has no text and the close button no connection.
 */
#include "UI/Common/DialogTitleBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const char* const kCloseIcon = ":/img/icon/Login/close.png";

QSpacerItem* Expanding() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

}  // namespace

DialogTitleBar DialogTitleBar::Build(QWidget* dialog, const QString& objectName, const QSize& size,
                                     const QMargins& barMargins, int belowLine, const QSize& closeSize) {
    DialogTitleBar bar;

    dialog->setObjectName(objectName);
    dialog->resize(size);
    dialog->setMinimumSize(size);

    // Passing the dialog installs the grid as its layout, so the dialog must not have a layout
    // yet.
    bar.grid = new QGridLayout(dialog);
    bar.grid->setSpacing(0);
    bar.grid->setContentsMargins(0, 0, 0, 0);

    auto* top = new QVBoxLayout();
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, belowLine);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(barMargins);
    bar.title = new QLabel(dialog);
    bar.title->setObjectName(QStringLiteral("label_Title"));
    bar.close = new QPushButton(dialog);
    bar.close->setObjectName(QStringLiteral("pushButton_Close"));
    bar.close->setFixedSize(closeSize);
    bar.close->setIcon(QIcon(QString::fromLatin1(kCloseIcon)));
    bar.close->setIconSize(QSize(20, 20));
    bar.close->setCursor(Qt::PointingHandCursor);
    bar.close->setStyleSheet(QStringLiteral("border:none;"));
    // The two equal spacers centre the title in the space left of the close button, not across the
    // whole bar.
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(bar.title);
    titleRow->addSpacerItem(Expanding());
    titleRow->addWidget(bar.close);
    top->addLayout(titleRow);
    bar.line = new QLabel(dialog);
    bar.line->setObjectName(QStringLiteral("label_Line"));
    bar.line->setFixedHeight(1);
    top->addWidget(bar.line);
    bar.grid->addLayout(top, 0, 0);

    return bar;
}
