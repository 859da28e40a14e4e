/*
 * Shows the areas as a one-column popup table and turns a click back into an area name. m_areas
 * holds the display order and the table is rebuilt from it: SetAreaList replaces the list, while
 * SetCurrentRegion moves one entry to the front and rebuilds through SetAreaList. RowText and
 * OnCellClicked depend on each other, because the click handler recovers the name by cutting the
 * row text at kGap.
 */
#include "UI/Login/UI_CountryCode.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTableWidget>

#include "Common/ConfigMgr.h"
#include "Common/Log.h"
#include "Common/ThemeStyles.h"
#include "Common/Translate.h"

namespace {

const QString kGap = QStringLiteral("  ");

}  // namespace

UI_CountryCode::UI_CountryCode(QWidget* parent) : QWidget(parent) {
    setWindowTitle(ProgramTitle());
    setObjectName(QStringLiteral("UI_CountryCode"));
    resize(328, 423);
    setMaximumWidth(328);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setMinimumWidth(328);
    m_table->setColumnCount(1);
    grid->addWidget(m_table, 0, 0);

    // Popups have no frame; saying so keeps the frame and client positions equal on every platform.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);

    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a focus policy the table cannot take the focus from the popup, which hides itself in
    // focusOutEvent.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);

    m_table->setStyleSheet(COUNTRY_TABLE_STYLE + COUNTRY_SCROLLBAR_STYLE);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(COUNTRY_CODE_BACKGROUND_STYLE);

    connect(m_table, &QTableWidget::cellClicked, this, &UI_CountryCode::OnCellClicked);
}

UI_CountryCode::~UI_CountryCode() = default;

// Each digit short of eight adds one gap of two blanks: code 86 has 2 digits, so 6 gaps, or 12
// blanks, precede the name. A code of eight or more characters gets no gap.
QString UI_CountryCode::RowText(const AreaInfo_t& area, bool english) {
    QString text = QString::number(area.code);
    const int n = 8 - text.size();
    if (n >= 1 && n <= 7) text += kGap.repeated(n);
    text += english ? area.en : area.zh;
    return text;
}

void UI_CountryCode::SetAreaList(const QVector<AreaInfo_t>& areas) {
    // SetCurrentRegion passes m_areas itself, which needs no copy.
    if (&areas != &m_areas) m_areas = areas;

    m_table->clear();
    m_table->setRowCount(m_areas.size());
    const bool english = ConfigMgr::instance().GetCurLanguage() == QLatin1String("en-US");
    QFont font;
    font.setPixelSize(14);
    for (int row = 0; row < m_areas.size(); ++row) {
        auto* item = new QTableWidgetItem(RowText(m_areas.at(row), english));
        item->setFont(font);
        m_table->setItem(row, 0, item);
        m_table->setRowHeight(row, 40);
    }
}

void UI_CountryCode::SetCurrentRegion(int code, const QString& locale, const QString& region) {
    if (code == -1 || locale.isEmpty() || region.isEmpty()) {
        LOG(ERROR) << "ShowRegionSignal Param Error. code:" << code << " locale:" << locale
                   << " region:" << region;
        return;
    }
    // The other areas keep their relative order: moving index 2 of A, B, C gives C, A, B. Without
    // a match the order stays and the table is still rebuilt.
    for (int i = 0; i < m_areas.size(); ++i) {
        const AreaInfo_t& a = m_areas.at(i);
        if (a.code == code && a.locale == locale && a.region == region) {
            if (i > 0) m_areas.move(i, 0);
            break;
        }
    }
    SetAreaList(m_areas);
}

void UI_CountryCode::OnCellClicked(int row, int column) {
    Q_UNUSED(column);
    const QTableWidgetItem* item = m_table->item(row, 0);
    if (!item) return;
    // Adjacent gaps yield empty parts and the last part is the name, so a name must not contain
    // two blanks in a row.
    const QString name = item->text().split(kGap, Qt::KeepEmptyParts).last();
    hide();
    emit ChooseRegionSignal(name);
}

void UI_CountryCode::focusInEvent(QFocusEvent* event) { Q_UNUSED(event); }

void UI_CountryCode::focusOutEvent(QFocusEvent* event) {
    Q_UNUSED(event);
    hide();
}

void UI_CountryCode::enterEvent(QEvent* event) { Q_UNUSED(event); }

// Moving onto the table, a child, sends no leave event here; leaving the popup's area does.
void UI_CountryCode::leaveEvent(QEvent* event) {
    Q_UNUSED(event);
    hide();
}
