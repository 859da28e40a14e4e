#pragma once

#include <QPushButton>
#include <QSize>
#include <QString>

// Push button with an integer icon state. One fixed table maps a state to its normal icon, its
// disabled-mode icon and its icon size, so a state number means the same icon on every screen.
class UI_PushButton : public QPushButton {
    Q_OBJECT
public:
    // One row of the icon-state table; an empty disabled path lets the style derive the disabled look.
    struct IconRow {
        QString normal;
        QString disabled;
        QSize size;
    };

    explicit UI_PushButton(QWidget* parent = nullptr, int state = 0);
    ~UI_PushButton() override;

    // Stores the state and applies its table row, if it has one; other numbers keep the current icon.
    void SetState(int state);
    int GetState() const { return m_state; }

    // Builds a fresh icon from the normal file (and the disabled-mode file when not empty) and applies it.
    void SetIcons(const QString& normal, const QSize& size, const QString& disabled);

    // The table row of a state; false when the state has none.
    static bool IconRowOf(int state, IconRow* row);
    // Every state that has a table row, ascending.
    static QList<int> TableStates();

private:
    int m_state;
};
