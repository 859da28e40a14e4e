#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QString>

// The month calendar that pops up at a date button. The playback bar marks the days that hold
// recordings (accent triangle in the cell's top-right corner); the message page only picks a day.
// Only a change of the selected day made while choosing is enabled counts as the user's choice.
class CalendarV2 : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarV2(QWidget* parent = nullptr);
    ~CalendarV2() override;

    void SetChooseEnable(bool bEnable) { m_bChooseEnable = bEnable; }
    void SetCloud(bool bCloud);
    void setRecordFlags(QString sIotId, QString sMonth, QString sRecordFlags, bool bCloud);

    QString RecordFlags() const { return m_sRecordFlags; }
    bool IsCloud() const { return m_bCloud; }

signals:
    void sig_ChooseDate(QDate date);
    void sig_QueryMonthRecord(QString sIotId, QString sMonth, bool bCloud);

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;

private:
    static QString NoFlags() { return QString(31, QLatin1Char('0')); }
    void InitUi();

    bool m_bChooseEnable = false;
    QString m_sIotId;
    QString m_sMonth;
    QString m_sRecordFlags = NoFlags();
    bool m_bCloud = false;
};
