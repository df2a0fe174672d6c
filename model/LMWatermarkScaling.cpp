#include "LMWatermarkScaling.h"

#include "LMRotateTransform.h"

#include <algorithm>

#include <cmath>

bool LMWatermarkScaling::isUsable(const QSizeF &size)
{
    return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0.0 && size.height() > 0.0;
}

std::optional<QSizeF> LMWatermarkScaling::ratios(const QSizeF &referenceSize, const QSizeF &targetSize)
{
    if (!isUsable(referenceSize) || !isUsable(targetSize))
        return std::nullopt;
    return QSizeF(targetSize.width() / referenceSize.width(), targetSize.height() / referenceSize.height());
}

std::optional<QRectF> LMWatermarkScaling::imageRect(const QRectF &rect, const QSizeF &referenceSize,
                                                    const QSizeF &targetSize)
{
    const std::optional<QSizeF> r = ratios(referenceSize, targetSize);
    if (!r)
        return std::nullopt;
    const double rW = r->width(), rH = r->height();
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    QRectF scaled;
    if (w * h * rH < w * h * rW) {
        const double s = rH;
        scaled = QRectF((x + w * 0.5) * rW - (w * s) * 0.5, y * rH, w * s, h * s);
    } else {
        const double s = rW;
        scaled = QRectF(x * rW, (y + h * 0.5) * rH - (h * s) * 0.5, w * s, h * s);
    }
    return pullBack(scaled, targetSize);
}

std::optional<QRectF> LMWatermarkScaling::textRect(const QRectF &rect, const QSizeF &referenceSize,
                                                   const QSizeF &targetSize)
{
    const std::optional<QSizeF> r = ratios(referenceSize, targetSize);
    if (!r)
        return std::nullopt;
    return pullBack(QRectF(rect.x() * r->width(), rect.y() * r->height(), rect.width(), rect.height()), targetSize);
}

QRectF LMWatermarkScaling::pullBack(const QRectF &rect, const QSizeF &targetSize)
{
    // QRectF::intersected treats a rectangle without area as empty; the overlap is
    // measured here as widths and heights so that the rule is the same for every size.
    const double tw = targetSize.width(), th = targetSize.height();
    const double overlapW = std::min(rect.x() + rect.width(), tw) - std::max(rect.x(), 0.0);
    const double overlapH = std::min(rect.y() + rect.height(), th) - std::max(rect.y(), 0.0);
    if (overlapW > 0.0 && overlapH > 0.0)
        return rect;
    QRectF moved = rect;
    if (rect.x() >= tw)
        moved.moveLeft(tw - kPullBackStrip);
    else if (rect.x() + rect.width() < 0.0)
        moved.moveLeft(kPullBackStrip - rect.width());
    if (rect.y() >= th)
        moved.moveTop(th - kPullBackStrip);
    else if (rect.y() + rect.height() < 0.0)
        moved.moveTop(kPullBackStrip - rect.height());
    return moved;
}

LMWatermarkScaling::Fit LMWatermarkScaling::keptVisible(const QRectF &rect, double degree, const QSizeF &targetSize)
{
    if (!isUsable(targetSize) || !isUsable(rect.size()) || !std::isfinite(degree) || !std::isfinite(rect.x())
        || !std::isfinite(rect.y()))
        return {rect, 1.0};
    const QRectF bounds = lmRotateTransform(rect, degree).mapRect(rect);
    const double tw = targetSize.width(), th = targetSize.height();
    const double scale = std::min({1.0, tw / bounds.width(), th / bounds.height()});
    const double halfW = bounds.width() * scale * 0.5, halfH = bounds.height() * scale * 0.5;
    // The turned bounds stay centred on the rectangle's centre.
    const double cx = std::max(halfW, std::min(rect.center().x(), tw - halfW));
    const double cy = std::max(halfH, std::min(rect.center().y(), th - halfH));
    const QSizeF size = rect.size() * scale;
    return {QRectF(cx - size.width() * 0.5, cy - size.height() * 0.5, size.width(), size.height()), scale};
}
