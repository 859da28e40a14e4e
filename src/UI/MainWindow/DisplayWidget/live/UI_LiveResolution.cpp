/*
 * Offers two stacked buttons in a frameless popup and turns a click into one ResolutionType signal
 * followed by hide. BuildForm creates the buttons before the constructor sets their texts, styles
 * and connections.
 */
#include "UI/MainWindow/DisplayWidget/live/UI_LiveResolution.h"

#include <QGridLayout>
#include <QPushButton>

#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

UI_LiveResolution::UI_LiveResolution(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    // Queued connections can carry the type only once it is registered with the meta-type system.
    qRegisterMetaType<ResolutionType>("ResolutionType");
    BuildForm();
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose, false);

    pushButton_SQ->setText(QObject::tr("Tooltips SQ"));
    pushButton_HQ->setText(QObject::tr("Tooltips HQ"));
    pushButton_SQ->setStyleSheet(CHOOSER_TOP_STYLE);
    pushButton_HQ->setStyleSheet(CHOOSER_BOTTOM_STYLE);

    // The button names do not follow the values: SQ, the upper one, chooses Resolution_HD, and HQ,
    // below it, chooses Resolution_SD.
    connect(pushButton_SQ, &QPushButton::clicked, this, [this] {
        emit sig_ChangeResolution(Resolution_HD);
        hide();
    });
    connect(pushButton_HQ, &QPushButton::clicked, this, [this] {
        emit sig_ChangeResolution(Resolution_SD);
        hide();
    });
}

UI_LiveResolution::~UI_LiveResolution() = default;

void UI_LiveResolution::BuildForm() {
    setObjectName(QStringLiteral("UI_LiveResolution"));
    resize(70, 70);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        b->setMinimumSize(45, 32);
        b->setMaximumSize(70, 32);
        return b;
    };
    pushButton_SQ = button("pushButton_SQ");
    pushButton_HQ = button("pushButton_HQ");
    grid->addWidget(pushButton_SQ, 0, 0);
    grid->addWidget(pushButton_HQ, 1, 0);
    // Lay the buttons out now, so their widths are known before the popup is first shown.
    grid->activate();
}

// Reads the laid-out widths, not size hints, which is why BuildForm activates the grid: before a
// first layout the buttons would still report their default geometry.
int UI_LiveResolution::GetMaxWidth() const { return qMax(pushButton_HQ->width(), pushButton_SQ->width()); }
