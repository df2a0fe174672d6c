#include "LMPullBack.h"

QRectF LMPullBack::ontoPhoto(const QRectF &rect, const QSizeF &photoSize)
{
    const QRectF overlap = rect.intersected(QRectF(QPointF(0.0, 0.0), photoSize));
    if (overlap.width() > 0.0 && overlap.height() > 0.0)
        return rect;
    QRectF pulled = rect;
    if (rect.x() >= photoSize.width())
        pulled.moveLeft(photoSize.width() - kOverlap);
    else if (rect.x() + rect.width() < 0.0)
        pulled.moveLeft(kOverlap - rect.width());
    if (rect.y() >= photoSize.height())
        pulled.moveTop(photoSize.height() - kOverlap);
    else if (rect.y() + rect.height() < 0.0)
        pulled.moveTop(kOverlap - rect.height());
    return pulled;
}
