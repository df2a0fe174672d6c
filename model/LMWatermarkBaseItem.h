#pragma once

#include "LMCoding.h"
#include "LMShadow.h"
#include "LMWatermarkProperty.h"

#include <QLatin1StringView>
#include <QList>
#include <QMutex>
#include <QRectF>
#include <memory>
#include <optional>

struct LMComposeMark;

// What every watermark has: a rectangle in photo space (pixels of the decoded photo,
// origin at the lower-left corner, y upward; QRectF's y is the bottom edge here), a
// rotation in degrees about the rectangle's centre (counterclockwise positive) and a
// shadow. Never made by itself: each kind answers the operations below, so code that
// copies, places, composes, archives or edits a watermark does not tell the kinds apart.
class LMWatermarkVisitor;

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

    // How the watermark goes onto other photos (Scaled by default).
    LMPlacement placement() const { return m_placement; }
    void setPlacement(const LMPlacement &placement) { m_placement = placement.clamped(); }

    // The whole rectangle, as one unit.
    QRectF waterInPhotoRect() const;
    void setWaterInPhotoRect(const QRectF &rect);

    // Writes the shadow, the rotation, the rectangle and the placement.
    void encodeWithCoder(LMKeyedArchiver &coder) const override;

    // A new, independent watermark of the same kind with the same values.
    virtual std::shared_ptr<LMWatermarkBaseItem> clone() const = 0;
    // Where this watermark, lying at its rectangle on a reference photo of referenceSize
    // (nominal), goes on a photo of targetSize by its kind's scaling rule; none when it
    // cannot be placed there.
    virtual std::optional<QRectF> placedRect(const QSizeF &referenceSize, const QSizeF &targetSize) const = 0;
    // A clone placed on a photo of targetSize: an anchored watermark at its placement's
    // rectangle there, its content (font sizes, shadow) scaled with its width; any other
    // at placedRect, then moved so that it is wholly visible there (turned as it is) and
    // scaled down with its content when it is larger. nullptr when there is no place.
    std::shared_ptr<LMWatermarkBaseItem> placedCopy(const QSizeF &referenceSize, const QSizeF &targetSize) const;
    // Scales what is measured in photo units apart from the rectangle: the shadow's
    // offset and blur, and a kind's own (a text's font sizes).
    virtual void scaleContent(double factor);
    // A value copy for the compositor, sharing nothing with this item, that other threads
    // may read while this one changes the item.
    virtual LMComposeMark composeMark() const = 0;

    // Whether the watermark has the property; the rectangle, angle and shadow always.
    virtual bool hasProperty(LMWatermarkProperty property) const;
    // The property's value; none for a property the watermark does not have.
    virtual std::optional<LMWatermarkValue> value(LMWatermarkProperty property) const;
    // False, changing nothing, for a property it does not have or a value of the wrong type.
    virtual bool setValue(LMWatermarkProperty property, const LMWatermarkValue &value);
    // The text with its formats, for a watermark that has one (it is typed in place).
    std::optional<LMRichText> textValue() const;
    // Calls the visitor's visit for this kind; a kind without one of its own, visitOther.
    virtual void accept(LMWatermarkVisitor &visitor) const;

protected:
    LMWatermarkBaseItem() = default;
    // Decoding, without the defaults of a new item: a missing rotation is 0.0 and a
    // missing rectangle the zero rectangle. The shadow is a value, so a missing shadow
    // leaves the default one.
    explicit LMWatermarkBaseItem(LMKeyedUnarchiver &coder);
    // Follows the rectangle scaled down from `from` to `to`: scaleContent by the width's
    // ratio, or what a kind needs to keep its content fitting.
    virtual void fitContent(const QSizeF &from, const QSizeF &to);
    // Copies the base's values into a clone.
    void copyBaseTo(LMWatermarkBaseItem &clone) const;
    // The base's values in a compose mark.
    void copyBaseTo(LMComposeMark &mark) const;

    LMShadow m_photoShadow;
    double m_photoRotDegree = 0.0;
    LMPlacement m_placement;

private:
    mutable QMutex m_rectLock;
    QRectF m_waterInPhotoRect = QRectF(0.0, 0.0, 8.0, 8.0);
};

inline constexpr QLatin1StringView kLMPhotoShadow("LMPhotoShadow");
inline constexpr QLatin1StringView kLMPhotoRotDegree("LMPhotoRotDegree");
inline constexpr QLatin1StringView kLMWaterInPhotoRect("LMWaterInPhotoRect");

using LMWatermarkList = QList<std::shared_ptr<LMWatermarkBaseItem>>;
