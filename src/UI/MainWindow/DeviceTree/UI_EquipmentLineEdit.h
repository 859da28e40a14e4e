#pragma once

#include <QLineEdit>
#include <QString>
#include <QTimer>

class QPushButton;

// Search box above the device tree. Return or the search button emits the box's text; the button then
// ignores clicks for kClickGuardMs. Typing alone emits nothing.
class UI_EquipmentLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UI_EquipmentLineEdit(QWidget* parent = nullptr);

    QPushButton* searchButton() const { return m_pSearchButton; }
    QTimer* clickGuardTimer() { return &m_guardTimer; }

    static constexpr int kClickGuardMs = 2000;

signals:
    void sig_Search(QString text);

public slots:
    // End of the click guard: the search button answers clicks again.
    void slot_UnlockSearchButton();

private:
    void onSearchClicked();

    QPushButton* m_pSearchButton = nullptr;
    QTimer m_guardTimer;
};
