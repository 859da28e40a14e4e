#pragma once

#include <QVector>
#include <QWidget>

#include "Common/CountryCodeConfig.h"

class QTableWidget;

// Popup list of the countries and regions: one row per area with its calling code and its name in the
// interface language. The current area is moved to the top each time the list opens; a click on a row
// hides the popup and reports the row's displayed name.
class UI_CountryCode : public QWidget {
    Q_OBJECT
public:
    explicit UI_CountryCode(QWidget* parent = nullptr);
    ~UI_CountryCode() override;

    // Takes the list as the new display order and rebuilds the table.
    void SetAreaList(const QVector<AreaInfo_t>& areas);
    // Moves the area with this code, locale and region to the top and rebuilds the table.
    void SetCurrentRegion(int code, const QString& locale, const QString& region);

    const QVector<AreaInfo_t>& Areas() const { return m_areas; }

    // The row text of an area: calling code, blanks up to a common width, name.
    static QString RowText(const AreaInfo_t& area, bool english);

signals:
    // Carries the displayed area name of the clicked row (Chinese or English, as shown).
    void ChooseRegionSignal(const QString& locale);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnCellClicked(int row, int column);

    QTableWidget* m_table = nullptr;
    QVector<AreaInfo_t> m_areas;
};
