#pragma once

#include "LMCoding.h"
#include "LMShadow.h"

#include <QLatin1StringView>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <memory>

// What every watermark has: a rectangle in photo space (pixels of the decoded photo,
// origin at the lower-left corner, y upward; QRectF's y is the bottom edge here), a
// rotation in degrees about the rectangle's centre (counterclockwise positive) and a
// shadow. Never made by itself: consumers tell the kind with dynamic_cast.
class LMWatermarkBaseItem : public LMCoding
{
public:
    ~LMWatermarkBaseItem() override;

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

    // Writes the shadow, the rotation and the rectangle.
    void encodeWithCoder(LMKeyedArchiver &coder) const override;

protected:
    LMWatermarkBaseItem() = default;
    // Decoding, without the defaults of a new item: a missing rotation is 0.0 and a
    // missing rectangle the zero rectangle. The shadow is a value, so a missing shadow
    // leaves the default one.
    explicit LMWatermarkBaseItem(LMKeyedUnarchiver &coder);

    LMShadow m_photoShadow;
    double m_photoRotDegree = 0.0;

private:
    mutable QMutex m_rectLock;
    QRectF m_waterInPhotoRect = QRectF(0.0, 0.0, 8.0, 8.0);
};

inline constexpr QLatin1StringView kLMPhotoShadow("LMPhotoShadow");
inline constexpr QLatin1StringView kLMPhotoRotDegree("LMPhotoRotDegree");
inline constexpr QLatin1StringView kLMWaterInPhotoRect("LMWaterInPhotoRect");

using LMWatermarkList = QList<std::shared_ptr<LMWatermarkBaseItem>>;
