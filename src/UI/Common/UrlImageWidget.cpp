#include "UI/Common/UrlImageWidget.h"

#include <QPixmap>
#include <QPointer>

#include "Common/IconPaths.h"
#include "Common/NetworkImageCache.h"

UrlImageWidget::UrlImageWidget(QWidget* parent) : QLabel(parent) {}

UrlImageWidget::~UrlImageWidget() = default;

void UrlImageWidget::SetUrl(const QString& url) {
    clear();
    // Only the latest address may draw: a slower earlier fetch must not replace a newer picture.
    setProperty("url", url);
    QPointer<UrlImageWidget> self(this);
    NetworkImageCache::instance().load(url, this, [self, url](const QPixmap& pixmap) {
        if (self.isNull() || self->property("url").toString() != url) {
            return;
        }
        if (pixmap.isNull()) {
            self->setPixmap(QPixmap(ICON_MSG_PIX_ERROR));
            return;
        }
        self->setPixmap(pixmap.scaled(self->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    });
}
