#pragma once

#include <QLabel>
#include <QString>

// Label that shows a picture fetched by URL through the process-wide image cache.
class UrlImageWidget : public QLabel {
    Q_OBJECT
public:
    explicit UrlImageWidget(QWidget* parent = nullptr);
    ~UrlImageWidget() override;

    // Clears the label, then shows the picture at the address scaled into the label, or the error
    // picture when there is none. A picture that arrives after the label is gone is dropped.
    void SetUrl(const QString& url);
};
