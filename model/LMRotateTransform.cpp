#include "LMRotateTransform.h"

#include <cmath>

QTransform lmRotateTransform(const QRectF &rect, double degree)
{
    // QTransform composes left to right: the first factor acts first. In a y-up space
    // QTransform::rotate turns counterclockwise.
    const QPointF c(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
    QTransform rotation;
    rotation.rotate(degree);
    return QTransform::fromTranslate(-c.x(), -c.y()) * rotation * QTransform::fromTranslate(c.x(), c.y());
}

int lmComposedDegree(double degree)
{
    if (!std::isfinite(degree))
        return 0;
    return int(std::trunc(std::fmod(degree, 360.0)));
}
