/*
 * Shows the logo, the version, the company line and two links in a frameless dialog of fixed size.
 * The constructor builds the widgets from top to bottom in one grid column, then InitUi sets texts
 * and styles and measures the two text lines, and the clicks are connected last. The close button
 * hides the dialog, while a link closes it and opens a page whose address is put together at the
 * moment of the click.
 */
#include "UI/MainWindow/PersonalCenter/UI_AboutUs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "Common/Constants.h"
#include "Common/RequestManage.h"
#include "Common/Translate.h"
#include "UI/Common/Spacers.h"
#include "UI/Common/UI_UrlOpener.h"
#include "UI/MainWindow/PersonalCenter/SmallDialogRows.h"

UI_AboutUs::UI_AboutUs(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_AboutUs"));
    setFixedSize(410, 280);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    label_Title = new QLabel(this);
    label_Title->setObjectName(QStringLiteral("label_Title"));
    label_Title->setMinimumSize(64, 40);
    pushButton_Close = MakeLoginCloseButton(this);
    grid->addLayout(TitleCloseRow(label_Title, pushButton_Close, 0), 0, 0);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(410, 1);
    grid->addWidget(label, 1, 0);
    grid->addItem(new QSpacerItem(20, 50), 2, 0);

    auto* column = new QVBoxLayout();
    label_Icon = new QLabel(this);
    label_Icon->setObjectName(QStringLiteral("label_Icon"));
    label_Icon->setFixedSize(100, 23);
    label_Icon->setAlignment(Qt::AlignCenter);
    column->addLayout(CentredInRow(nullptr, label_Icon, QSize(0, 0), QSize(0, 0)));
    column->addSpacing(30);
    label_Version = new QLabel(this);
    label_Version->setObjectName(QStringLiteral("label_Version"));
    label_Version->setMinimumSize(160, 20);
    label_Version->setAlignment(Qt::AlignCenter);
    column->addLayout(CentredInRow(nullptr, label_Version, QSize(0, 0), QSize(0, 0)));
    label_Company = new QLabel(this);
    label_Company->setObjectName(QStringLiteral("label_Company"));
    label_Company->setMinimumSize(160, 20);
    label_Company->setAlignment(Qt::AlignCenter);
    label_Company->setWordWrap(true);
    column->addLayout(CentredInRow(nullptr, label_Company, QSize(0, 0), QSize(0, 0)));
    grid->addLayout(column, 3, 0);
    grid->addItem(new QSpacerItem(20, 48), 4, 0);

    auto* links = new QHBoxLayout();
    links->setSpacing(0);
    pushButton_UserAgreement = new QPushButton(this);
    pushButton_UserAgreement->setObjectName(QStringLiteral("pushButton_UserAgreement"));
    pushButton_PrivacyPolicy = new QPushButton(this);
    pushButton_PrivacyPolicy->setObjectName(QStringLiteral("pushButton_PrivacyPolicy"));
    links->addStretch();
    links->addWidget(pushButton_UserAgreement);
    links->addSpacing(24);
    links->addWidget(pushButton_PrivacyPolicy);
    links->addStretch();
    grid->addLayout(links, 5, 0);
    grid->addItem(new QSpacerItem(20, 47), 6, 0);

    // Changing window flags hides a widget that is already shown, so they are set here, before the
    // first show.
    setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    // InitUi writes to all the labels and buttons and reads the fixed size of label_Icon, so it
    // can only run once they exist.
    InitUi();
    connect(pushButton_Close, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_UserAgreement, &QPushButton::clicked, this,
            [this] { OpenPage(QStringLiteral("/security/v2/#/agreement")); });
    connect(pushButton_PrivacyPolicy, &QPushButton::clicked, this,
            [this] { OpenPage(QStringLiteral("/security/v2/#/policy")); });
}

UI_AboutUs::~UI_AboutUs() = default;

void UI_AboutUs::InitUi() {
    label_Title->setText(QObject::tr("About us"));
    // Fits the logo into the label's 100 x 23 without distorting it: a 200 x 92 picture is scaled
    // by 0.25, the smaller of 100/200 and 23/92, to 50 x 23.
    label_Icon->setPixmap(QPixmap(LOGO_ICON).scaled(label_Icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label_Version->setText(QObject::tr("Version") + QStringLiteral(": V%1").arg(APP_VERSION) + BUILD_TAG);
    label_Company->setText(QObject::tr("Company"));
    pushButton_UserAgreement->setText(QObject::tr("User Agreement"));
    pushButton_PrivacyPolicy->setText(QObject::tr("Privacy Policy"));
    label_Title->setStyleSheet(QStringLiteral("font-weight: 500;font-size: 16px;color: #FFFFFF;"));
    const QString grey = QStringLiteral("opacity: 0.65;font-weight: 400;font-size: 14px;color: #FFFFFF;");
    label_Company->setStyleSheet(grey);
    label_Version->setStyleSheet(grey);
    label->setStyleSheet(QStringLiteral("border: 1px solid #333333;"));
    pushButton_Close->setStyleSheet(QStringLiteral("border:none;background-color:#1F1F1F;"));
    const QString link = QStringLiteral(
        "text-decoration:underline;font-weight: 400;font-size: 14px;color: #769FFF;border:none;background:#1F1F1F;");
    pushButton_PrivacyPolicy->setStyleSheet(link);
    pushButton_UserAgreement->setStyleSheet(link);
    // A rule without a selector also reaches the child widgets; where a child sets the same
    // property itself, the child's value wins.
    setStyleSheet(QStringLiteral("background:#1F1F1F;"));
    // The version and copyright lines keep to one line where the dialog has the room: a second line
    // would fall outside the dialog's fixed height.
    for (QLabel* line : {label_Version, label_Company}) {
        // The font size from the style sheet reaches fontMetrics only after polishing; without
        // this call the width could be measured in the wrong font.
        line->ensurePolished();
        const int oneLine = line->fontMetrics().horizontalAdvance(line->text()) + 1;
        // Keeps the width between 160 and the dialog's 410: a text of 120 px gives 160, one of 250
        // gives 251, and one of 600 gives 410, where only label_Company can wrap because it alone
        // has word wrap on.
        line->setMinimumWidth(qBound(160, oneLine, width()));
    }
}

// The two parts are joined without adding a slash, so path has to begin with one.
QString UI_AboutUs::PageAddress(const QString& path) { return RequestManage::instance().GetDomain() + path; }

// The dialog is application-modal and stays on top, so it is closed before the page opens.
void UI_AboutUs::OpenPage(const QString& path) {
    close();
    UI_UrlOpener::Open(QUrl(PageAddress(path), QUrl::TolerantMode));
}
