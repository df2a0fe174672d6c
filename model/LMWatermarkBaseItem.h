#pragma once

#include "LMShadow.h"

#include <QList>
#include <QMutex>
#include <QRectF>
#include <memory>

// What every watermark has: a rectangle in photo space (pixels of the decoded photo,
// origin at the lower-left corner, y upward; QRectF's y is the bottom edge here), a
// rotation in degrees about the rectangle's centre (counterclockwise positive) and a
// shadow. Never made by itself: consumers tell the kind with dynamic_cast.
class LMWatermarkBaseItem
{
public:
    virtual ~LMWatermarkBaseItem();

    LMWatermarkBaseItem(const LMWatermarkBaseItem &) = delete;
    LMWatermarkBaseItem &operator=(const LMWatermarkBaseItem &) = delete;

    // The item's own shadow, which callers change in place.
    LMShadow &photoShadow() { return m_photoShadow; }
    const LMShadow &photoShadow() const { return m_photoShadow; }
    // Stores a copy.
    void setPhotoShadow(const LMShadow &shadow) { m_photoShadow = shadow; }

    double photoRotDegree() const { return m_photoRotDegree; }
    void setPhotoRotDegree(double degree) { m_photoRotDegree = degree; }

    // The whole rectangle, as one unit.
    QRectF waterInPhotoRect() const;
    void setWaterInPhotoRect(const QRectF &rect);

protected:
    LMWatermarkBaseItem() = default;

    LMShadow m_photoShadow;
    double m_photoRotDegree = 0.0;

private:
    mutable QMutex m_rectLock;
    QRectF m_waterInPhotoRect = QRectF(0.0, 0.0, 8.0, 8.0);
};

using LMWatermarkList = QList<std::shared_ptr<LMWatermarkBaseItem>>;
