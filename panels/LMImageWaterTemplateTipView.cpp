#include "LMImageWaterTemplateTipView.h"

#include "LMResourcePicture.h"

#include <QPainter>

LMImageWaterTemplateTipView::LMImageWaterTemplateTipView(QWidget *parent)
    : QWidget(parent)
{
    // Takes the browser's place in the layout, so the tab keeps its shape.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QImage LMImageWaterTemplateTipView::tipImage(double devicePixelRatio)
{
    return LMResourcePicture::load(QStringLiteral("imageWaterTemplateTips"), devicePixelRatio);
}

void LMImageWaterTemplateTipView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QImage tip = tipImage(devicePixelRatioF());
    const QSizeF size = tip.deviceIndependentSize();
    const QPointF origin(width() / 2.0 - size.width() / 2.0, height() / 2.0 - size.height() / 2.0);
    painter.drawImage(QRectF(origin, size), tip);
}
