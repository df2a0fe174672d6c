#include "LMMouseEditGeometry.h"

#include "LMCanvasGeometry.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesToRadians = 3.141592653589793 / 180.0;

// The four corners of a rectangle turned about its centre.
struct TurnedCorners {
    QPointF bottomLeft;
    QPointF bottomRight;
    QPointF topLeft;
    QPointF topRight;
};

TurnedCorners turnedCorners(const QRectF &rect, double degree)
{
    const QTransform turn = LMCanvasGeometry::rotateTransform(rect, degree);
    return {turn.map(QPointF(rect.x(), rect.y())), turn.map(QPointF(rect.x() + rect.width(), rect.y())),
            turn.map(QPointF(rect.x(), rect.y() + rect.height())),
            turn.map(QPointF(rect.x() + rect.width(), rect.y() + rect.height()))};
}

// The corner that stays while the one of the handle is dragged; the reference corner shares
// its horizontal edge; side is where the dragged corner lies from it, in the watermark's own
// axes.
struct FixedCorner {
    QPointF fixed;
    QPointF reference;
    QPointF side;
};

FixedCorner fixedCorner(qint32 action, const TurnedCorners &corners)
{
    switch (action) {
    case MouseActionTopLeft:
        return {corners.bottomRight, corners.bottomLeft, {-1.0, 1.0}};
    case MouseActionBottomLeft:
        return {corners.topRight, corners.topLeft, {-1.0, -1.0}};
    case MouseActionTopRight:
        return {corners.bottomLeft, corners.bottomRight, {1.0, 1.0}};
    default:
        return {corners.topLeft, corners.topRight, {1.0, -1.0}};
    }
}

// Which side of the line through e1 and e2 a point lies on, by the sign.
double sideOfLine(const QPointF &q, const QPointF &e1, const QPointF &e2)
{
    const double k = (e2.y() - e1.y()) / (e2.x() - e1.x());
    const double b = e2.y() - e2.x() * k;
    return q.y() - k * q.x() - b;
}

QRectF axisAlignedEdgeResize(const LMMouseEditGeometry::Press &press, const TurnedCorners &corners,
                             const QPointF &p)
{
    const QRectF &d = press.rectAtPress;
    const double min = LMMouseEditGeometry::kMinimumSize;
    switch (press.action) {
    case MouseActionLeft:
        return LMCanvasGeometry::spanRect({std::min(p.x(), corners.topRight.x() - min), d.y() + d.height()},
                                          {d.x() + d.width(), d.y()});
    case MouseActionRight:
        return LMCanvasGeometry::spanRect({std::max(p.x(), corners.topLeft.x() + min), d.y() + d.height()},
                                          {d.x(), d.y()});
    case MouseActionTop:
        return LMCanvasGeometry::spanRect({d.x(), std::max(p.y(), corners.bottomLeft.y() + min)},
                                          {d.x() + d.width(), d.y()});
    default:
        return LMCanvasGeometry::spanRect({d.x(), std::min(p.y(), corners.topLeft.y() - min)},
                                          {d.x() + d.width(), d.y() + d.height()});
    }
}

// The edge that stays while the other one of its pair is dragged, and the direction
// from it towards the dragged edge in the watermark's own axes.
struct FixedEdge {
    QPointF from;
    QPointF to;
    QPointF towardsDragged;
};

FixedEdge fixedEdge(qint32 action, const TurnedCorners &corners)
{
    switch (action) {
    case MouseActionLeft:
        return {corners.bottomRight, corners.topRight, {-1.0, 0.0}};
    case MouseActionRight:
        return {corners.bottomLeft, corners.topLeft, {1.0, 0.0}};
    case MouseActionTop:
        return {corners.bottomLeft, corners.bottomRight, {0.0, 1.0}};
    default:
        return {corners.topLeft, corners.topRight, {0.0, -1.0}};
    }
}

QRectF turnedEdgeResize(const LMMouseEditGeometry::Press &press, const QRectF &current, double degree,
                        const TurnedCorners &corners, const QPointF &p)
{
    const bool widthChanges = press.action == MouseActionLeft || press.action == MouseActionRight;
    const FixedEdge edge = fixedEdge(press.action, corners);
    const QPointF &e1 = edge.from;
    const QPointF &e2 = edge.to;
    const QPointF mid = (e1 + e2) / 2.0;
    const double product = sideOfLine(p, e1, e2) * sideOfLine(press.point, e1, e2);
    const double size = std::isnan(product) || product > 0.0
        ? std::max(LMMouseEditGeometry::kMinimumSize, LMCanvasGeometry::distanceToLine(p, e1, e2))
        : LMMouseEditGeometry::kMinimumSize;

    const double oldSize = widthChanges ? current.width() : current.height();
    QPointF centre;
    if (oldSize > 0.0) {
        centre = mid + (current.center() - mid) * (size / oldSize);
    } else {
        // Without a size to scale, the centre goes half the new size along the axis.
        QTransform turn;
        turn.rotate(degree);
        centre = mid + turn.map(edge.towardsDragged) * (size / 2.0);
    }
    if (widthChanges)
        return QRectF(centre.x() - size / 2.0, centre.y() - current.height() / 2.0, size, current.height());
    return QRectF(centre.x() - current.width() / 2.0, centre.y() - size / 2.0, current.width(), size);
}

} // namespace

bool LMMouseEditGeometry::isAxisAligned(double degree)
{
    const double magnitude = std::abs(degree);
    return magnitude == 0.0 || magnitude == 90.0 || magnitude == 180.0;
}

std::optional<double> LMMouseEditGeometry::rotationDegree(const QRectF &current, const QPointF &p)
{
    const QPointF centre = current.center();
    if (LMCanvasGeometry::distance(p, centre) == 0.0)
        return std::nullopt;
    // A watermark without height still points its knob straight up.
    const QPointF topMid(centre.x(), centre.y() + (current.height() > 0.0 ? current.height() / 2.0 : 1.0));
    const double degree = LMCanvasGeometry::signedAngle(topMid, centre, p);
    if (!std::isfinite(degree))
        return std::nullopt;
    return degree;
}

QRectF LMMouseEditGeometry::cornerResize(qint32 action, const QRectF &current, double degree, const QPointF &p)
{
    const FixedCorner corner = fixedCorner(action, turnedCorners(current, degree));
    const QPointF &fixed = corner.fixed;
    const double alpha = LMCanvasGeometry::signedAngle(corner.reference, fixed, p) * kDegreesToRadians;
    const double d = LMCanvasGeometry::distance(fixed, p);
    const double w = std::max(kMinimumSize, std::abs(std::cos(alpha)) * d);
    const double h = std::max(kMinimumSize, std::abs(std::sin(alpha)) * d);
    return QRectF((fixed.x() + p.x()) / 2.0 - w / 2.0, (fixed.y() + p.y()) / 2.0 - h / 2.0, w, h);
}

QRectF LMMouseEditGeometry::proportionalCornerResize(qint32 action, const QRectF &current, double degree,
                                                     const QPointF &p, const QSizeF &aspect)
{
    if (!(aspect.width() > 0.0) || !(aspect.height() > 0.0) || !std::isfinite(aspect.width() * aspect.height()))
        return cornerResize(action, current, degree, p);
    const FixedCorner corner = fixedCorner(action, turnedCorners(current, degree));
    const QPointF fixed = corner.fixed;
    QPointF side = corner.side;
    QTransform turn;
    turn.rotate(degree);
    const QPointF reach = turn.inverted().map(p - fixed);
    if (reach.x() != 0.0)
        side.setX(reach.x() > 0.0 ? 1.0 : -1.0);
    if (reach.y() != 0.0)
        side.setY(reach.y() > 0.0 ? 1.0 : -1.0);
    const double scale = std::max({std::abs(reach.x()) / aspect.width(), std::abs(reach.y()) / aspect.height(),
                                   kMinimumSize / std::min(aspect.width(), aspect.height())});
    const double w = aspect.width() * scale;
    const double h = aspect.height() * scale;
    const QPointF centre = fixed + turn.map(QPointF(side.x() * w, side.y() * h)) / 2.0;
    return QRectF(centre.x() - w / 2.0, centre.y() - h / 2.0, w, h);
}

QRectF LMMouseEditGeometry::edgeResize(const Press &press, const QRectF &current, double degree, const QPointF &p)
{
    const TurnedCorners corners = turnedCorners(current, degree);
    if (isAxisAligned(degree))
        return axisAlignedEdgeResize(press, corners, p);
    return turnedEdgeResize(press, current, degree, corners, p);
}

QRectF LMMouseEditGeometry::move(const Press &press, const QPointF &p)
{
    const QRectF &d = press.rectAtPress;
    return QRectF(d.x() + p.x() - press.point.x(), d.y() + p.y() - press.point.y(), d.width(), d.height());
}

QRectF LMMouseEditGeometry::keepOnPhoto(const QRectF &rect, const QRectF &photoRect)
{
    const double overlapWidth = std::min(rect.right(), photoRect.right()) - std::max(rect.x(), photoRect.x());
    const double overlapHeight = std::min(rect.bottom(), photoRect.bottom()) - std::max(rect.y(), photoRect.y());
    if (overlapWidth > 0.0 && overlapHeight > 0.0)
        return rect;
    QRectF kept = rect;
    if (rect.x() >= photoRect.right())
        kept.moveLeft(photoRect.right() - kPhotoOverlap);
    else if (photoRect.x() > rect.right())
        kept.moveLeft(photoRect.x() - rect.width() + kPhotoOverlap);
    // In y-up space QRectF's bottom() is the top edge.
    if (rect.y() >= photoRect.bottom())
        kept.moveTop(photoRect.bottom() - kPhotoOverlap);
    else if (photoRect.y() > rect.bottom())
        kept.moveTop(photoRect.y() - rect.height() + kPhotoOverlap);
    return kept;
}

QRectF LMMouseEditGeometry::rubberBand(const QPointF &pressPoint, const QPointF &p)
{
    return LMCanvasGeometry::spanRect(pressPoint, p);
}

std::optional<LMMouseEditGeometry::Result> LMMouseEditGeometry::drag(const Press &press, const QRectF &current,
                                                                     double degree, const QPointF &p,
                                                                     const QRectF &photoRect)
{
    Result result{current, std::nullopt};
    switch (press.action) {
    case MouseActionRotate:
        result.degree = rotationDegree(current, p);
        if (!result.degree)
            return std::nullopt;
        break;
    case MouseActionTopLeft:
    case MouseActionBottomLeft:
    case MouseActionTopRight:
    case MouseActionBottomRight:
        result.rect = press.keepsAspect
            ? proportionalCornerResize(press.action, current, degree, p, press.rectAtPress.size())
            : cornerResize(press.action, current, degree, p);
        break;
    case MouseActionLeft:
    case MouseActionRight:
    case MouseActionTop:
    case MouseActionBottom:
        result.rect = edgeResize(press, current, degree, p);
        break;
    case MouseActionMove:
        result.rect = move(press, p);
        break;
    default:
        return std::nullopt;
    }
    result.rect = keepOnPhoto(result.rect, photoRect);
    if (!LMCanvasGeometry::isFinite(result.rect))
        return std::nullopt;
    return result;
}
