#pragma once

#include <QWidget>

// The "Loading..." strip a live pane shows until the first picture of a stream arrives.
class UI_LiveLoading : public QWidget {
    Q_OBJECT
public:
    explicit UI_LiveLoading(QWidget* parent = nullptr);
    ~UI_LiveLoading() override;
};
