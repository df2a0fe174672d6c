#pragma once

#include <QRectF>
#include <QSizeF>

// Brings a watermark rectangle (photo space) that lies entirely off its photo back over
// it: an edge that is past the photo is moved to kOverlap units inside it. A rectangle
// that overlaps the photo at all is left where it is.
class LMPullBack
{
public:
    static constexpr double kOverlap = 4.0;

    static QRectF ontoPhoto(const QRectF &rect, const QSizeF &photoSize);
};
