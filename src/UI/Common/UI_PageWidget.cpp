/*
 * Turns clicks on two arrows and edits of a number field into page requests. The field's text is
 * the only record of the current page: the arrows emit it plus or minus one without changing it,
 * and SetPage overwrites it. Typed numbers are reported at once after Enter, but from the event
 * loop after a loss of focus.
 */
#include "UI/Common/UI_PageWidget.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

#include "Common/Constants.h"
#include "Common/Log.h"
#include "UI/Common/FormFont.h"

UI_PageWidget::UI_PageWidget(QWidget* parent) : QWidget(parent) {
    // Creates the controls, so it must run before the styling and the connections below use their
    // pointers.
    BuildForm();
    pushButton_Left->setStyleSheet(PAGE_WIDGET_BUTTON_STYLE);
    pushButton_Right->setStyleSheet(PAGE_WIDGET_BUTTON_STYLE);
    lineEdit->setStyleSheet(PAGE_WIDGET_EDIT_STYLE);
    lineEdit->setText(QStringLiteral("1"));
    lineEdit->setValidator(new QIntValidator(0, 999999, lineEdit));

    // Nothing is clamped here: with 1 in the field, the left arrow asks for page 0.
    connect(pushButton_Left, &QPushButton::clicked, this, [this] { emit sig_ChangePage(GetPage() - 1); });
    connect(pushButton_Right, &QPushButton::clicked, this, [this] { emit sig_ChangePage(GetPage() + 1); });
    // Enter comes just before its editingFinished.
    connect(lineEdit, &QLineEdit::returnPressed, this, [this] { m_bEnter = true; });
    connect(lineEdit, &QLineEdit::editingFinished, this, [this] {
        LOG(INFO) << "editingFinished";
        // A focus loss comes from inside another widget's event (a click on a tile, a button): the owner
        // refills its page only after that event, never under the widget that receives it.
        if (m_bEnter) {
            // Cleared before the signal, because a handler that moves the focus away can raise
            // editingFinished again, and that one has to take the delayed path.
            m_bEnter = false;
            emit sig_LineChangePage(GetPage());
        } else {
            // The number is read when the timer fires, so a SetPage made in between is what gets
            // reported. With this as context, the call is dropped if the widget is destroyed
            // first.
            QTimer::singleShot(0, this, [this] { emit sig_LineChangePage(GetPage()); });
        }
        LOG(INFO) << "editingFinished sig_ChangePage";
    });
}

UI_PageWidget::~UI_PageWidget() = default;

void UI_PageWidget::BuildForm() {
    setObjectName(QStringLiteral("UI_PageWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(790, 32);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer in the first column pushes the controls to the right edge.
    grid->addItem(new QSpacerItem(638, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);

    auto arrow = [this](const char* name, const QString& icon) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(32, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setIcon(QIcon(icon));
        b->setIconSize(QSize(32, 32));
        return b;
    };
    pushButton_Left = arrow("pushButton_Left", ICON_MSG_PAGE_LEFT);
    grid->addWidget(pushButton_Left, 0, 1);

    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedSize(61, 32);
    lineEdit->setFont(YaHeiFont(lineEdit->font()));
    lineEdit->setCursor(Qt::IBeamCursor);
    lineEdit->setAlignment(Qt::AlignCenter);
    grid->addWidget(lineEdit, 0, 2);

    pushButton_Right = arrow("pushButton_Right", ICON_MSG_PAGE_RIGHT);
    grid->addWidget(pushButton_Right, 0, 3);
}

// setText doesn't raise editingFinished, so writing a page back can't start another request.
void UI_PageWidget::SetPage(int page) { lineEdit->setText(QString::number(page)); }

int UI_PageWidget::GetPage() const { return lineEdit->text().toInt(); }


void UI_PageWidget::GiveUpFocusTo(QWidget* owner) {
    if (lineEdit->hasFocus()) owner->setFocus();
}
