#include "LMWatermarkHitTest.h"

#include "LMCanvasGeometry.h"

namespace {

constexpr double kKnobLift = 6.0;
constexpr double kHandleSize = 6.0;

QRectF handleSquare(const QPointF &centre)
{
    const double half = kHandleSize / 2.0;
    return QRectF(centre.x() - half, centre.y() - half, kHandleSize, kHandleSize);
}

} // namespace

QPainterPath LMWatermarkHitTest::bezierPathWithActionType(qint32 type, const QRectF &rect)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath path;
    switch (type) {
    case MouseActionRotate:
        path.addEllipse(QRectF(x + (w - kHandleSize) / 2.0, y + h + kKnobLift, kHandleSize, kHandleSize));
        break;
    case MouseActionTopLeft:
        path.addEllipse(handleSquare({x, y + h}));
        break;
    case MouseActionLeft:
        path.addEllipse(handleSquare({x, y + h / 2.0}));
        break;
    case MouseActionBottomLeft:
        path.addEllipse(handleSquare({x, y}));
        break;
    case MouseActionTop:
        path.addEllipse(handleSquare({x + w / 2.0, y + h}));
        break;
    case MouseActionTopRight:
        path.addEllipse(handleSquare({x + w, y + h}));
        break;
    case MouseActionRight:
        path.addEllipse(handleSquare({x + w, y + h / 2.0}));
        break;
    case MouseActionBottomRight:
        path.addEllipse(handleSquare({x + w, y}));
        break;
    case MouseActionBottom:
        path.addEllipse(handleSquare({x + w / 2.0, y}));
        break;
    case MouseActionMove:
        path.addRect(rect);
        break;
    default:
        break;
    }
    return path;
}

QPainterPath LMWatermarkHitTest::turnedShape(qint32 type, const Target &target)
{
    return LMCanvasGeometry::rotateTransform(target.viewRect, target.degree)
        .map(bezierPathWithActionType(type, target.viewRect));
}

LMMouseAction LMWatermarkHitTest::mouseActionAt(const Target &target, const QPointF &point)
{
    for (qint32 type = MouseActionRotate; type <= MouseActionMove; ++type) {
        if (turnedShape(type, target).contains(point))
            return static_cast<LMMouseAction>(type);
    }
    return MouseActionNone;
}

qint64 LMWatermarkHitTest::indexOfPointInWaterRect(const QList<Target> &targets, const QPointF &point)
{
    for (qint64 i = targets.size() - 1; i >= 0; --i) {
        if (mouseActionAt(targets.at(i), point) != MouseActionNone)
            return i;
    }
    return -1;
}
