#pragma once

#include <QWidget>

#include "Common/SharedTypes.h"

class QPushButton;

// The stream-quality popup of the live bar: high definition on top, standard definition below. Picking
// one emits it and hides the popup; a click outside closes it without a choice.
class UI_LiveResolution : public QWidget {
    Q_OBJECT
public:
    explicit UI_LiveResolution(QWidget* parent = nullptr);
    ~UI_LiveResolution() override;

    // The larger of the two buttons' current widths.
    int GetMaxWidth() const;
    // Same as GetMaxWidth.
    int GetWidth() const { return GetMaxWidth(); }

signals:
    void sig_ChangeResolution(ResolutionType type);

private:
    void BuildForm();

    QPushButton* pushButton_SQ = nullptr;
    QPushButton* pushButton_HQ = nullptr;
};
