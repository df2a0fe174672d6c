#pragma once

#include "LMMouseAction.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// What each drag event does to the selected watermark, as plain arithmetic in y-up view
// space. Rectangles are unrotated view rectangles; the angle turns them counterclockwise
// about their centre. Nothing here returns a non-finite number for finite input.
class LMMouseEditGeometry
{
public:
    // Least width and height a resize makes; how far a watermark pushed off the photo
    // is pulled back over it.
    static constexpr double kMinimumSize = 8.0;
    static constexpr double kPhotoOverlap = 4.0;

    // What the press left for the drags that follow it.
    struct Press {
        qint32 action = MouseActionNone;
        QPointF point;      // where the press happened
        QRectF rectAtPress; // the watermark's view rectangle at the press
        // Corner handles keep the proportions of rectAtPress (a picture, Shift not held).
        bool keepsAspect = false;
    };
    struct Result {
        QRectF rect;
        std::optional<double> degree; // set by a rotation only
    };

    // One drag event to p of the watermark now at current with the given angle, kept on
    // the photo rectangle. None when the drag leaves the watermark as it is (no action).
    static std::optional<Result> drag(const Press &press, const QRectF &current, double degree,
                                      const QPointF &p, const QRectF &photoRect);

    // The absolute angle at which the knob points at p: the angle at the centre from the
    // ray to the top edge's midpoint. None when p is the centre.
    static std::optional<double> rotationDegree(const QRectF &current, const QPointF &p);
    // The dragged corner follows p, the opposite corner stays, at any angle.
    static QRectF cornerResize(qint32 action, const QRectF &current, double degree, const QPointF &p);
    // The same with the proportions of aspect kept: the corner goes as far as the pointer
    // along the axis it is farther out on; the opposite corner stays, the smaller side at
    // least the minimum. Free for an aspect without area.
    static QRectF proportionalCornerResize(qint32 action, const QRectF &current, double degree, const QPointF &p,
                                           const QSizeF &aspect);
    // The dragged edge follows p, the opposite edge stays.
    static QRectF edgeResize(const Press &press, const QRectF &current, double degree, const QPointF &p);
    static QRectF move(const Press &press, const QPointF &p);
    // A rectangle entirely off the photo is pulled back to overlap it by a strip.
    static QRectF keepOnPhoto(const QRectF &rect, const QRectF &photoRect);
    // The rectangle a text-creation drag spans from the press to p.
    static QRectF rubberBand(const QPointF &pressPoint, const QPointF &p);

    static bool isAxisAligned(double degree);
};
