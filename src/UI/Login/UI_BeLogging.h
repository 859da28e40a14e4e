#pragma once

#include <QWidget>

class QLabel;

// Waiting page of the login window, shown while a sign-in runs.
class UI_BeLogging : public QWidget {
    Q_OBJECT
public:
    explicit UI_BeLogging(QWidget* parent = nullptr);

private:
    QLabel* label_Title = nullptr;
    QLabel* label_Icon = nullptr;
    QLabel* label_Tips = nullptr;
};
