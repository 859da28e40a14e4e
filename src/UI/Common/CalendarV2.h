#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QString>

// Pop-up month calendar of the dark theme. Marks the days of the shown month that hold recordings with
// an accent triangle; asks its owner for the marks of each newly shown month.
class CalendarV2 : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarV2(QWidget* parent = nullptr);
    ~CalendarV2() override;

    // Whether a change of the selected day counts as the user's choice.
    void SetChooseEnable(bool bEnable);
    // The source the marks belong to; clears the marks.
    void SetCloud(bool bCloud);
    // The owner's answer to a month query: sRecordFlags holds one "0"/"1" per day, day 1 first. An answer
    // for a month no longer shown, or for the other source, marks nothing.
    void setRecordFlags(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud);

    QString RecordFlags() const { return m_sRecordFlags; }
    QString IotId() const { return m_sIotId; }
    bool IsCloud() const { return m_bCloud; }
    // Whether day (1..31) of the shown month is marked.
    bool IsMarked(int day) const;

signals:
    void sig_ChooseDate(QDate date);
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;

private:
    void InitUi();
    void OnSelectionChanged();
    void OnPageChanged(int year, int month);
    QString ShownMonth() const;

    bool m_bChooseEnable = false;
    QString m_sIotId;
    QString m_sMonth;
    QString m_sRecordFlags;
    bool m_bCloud = false;
};
