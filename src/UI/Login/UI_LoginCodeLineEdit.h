#pragma once

#include <QLineEdit>

class QKeyEvent;

// One digit of the verification code. Knows its neighbours and moves the focus between them: a typed
// digit moves right, Backspace clears and moves left, the arrow keys move either way.
class UI_LoginCodeLineEdit : public QLineEdit {
public:
    explicit UI_LoginCodeLineEdit(QWidget* parent = nullptr);
    ~UI_LoginCodeLineEdit() override;

    void SetPrev(UI_LoginCodeLineEdit* prev) { m_prev = prev; }
    void SetNext(UI_LoginCodeLineEdit* next) { m_next = next; }
    UI_LoginCodeLineEdit* Prev() const { return m_prev; }
    UI_LoginCodeLineEdit* Next() const { return m_next; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    UI_LoginCodeLineEdit* m_prev = nullptr;  // not owned
    UI_LoginCodeLineEdit* m_next = nullptr;  // not owned
};
