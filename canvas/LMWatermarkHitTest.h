#pragma once

#include "LMMouseAction.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Which watermark lies under a point and which part of it, in y-up view space. Each
// watermark has ten shapes around its unrotated view rectangle (the knob, the eight
// handles, the body), all turned with it about the rectangle's centre.
class LMWatermarkHitTest
{
public:
    // A watermark as the canvas shows it: its unrotated view rectangle and its angle.
    struct Target {
        QRectF viewRect;
        double degree = 0.0;
    };

    // The unturned shape with that number; an empty path for a number outside 0 to 9.
    static QPainterPath bezierPathWithActionType(qint32 type, const QRectF &rect);
    // The shape turned by the watermark's angle.
    static QPainterPath turnedShape(qint32 type, const Target &target);
    // The first shape, in press order, that contains the point; MouseActionNone if none.
    static LMMouseAction mouseActionAt(const Target &target, const QPointF &point);
    // The index of the topmost target (the last in the list) hit by the point, or -1.
    static qint64 indexOfPointInWaterRect(const QList<Target> &targets, const QPointF &point);
};
