#include "LMWatermarkBaseItem.h"

#include "LMComposeMark.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"
#include "LMWatermarkScaling.h"
#include "LMWatermarkVisitor.h"

#include <QMutexLocker>

LMWatermarkBaseItem::LMWatermarkBaseItem(LMKeyedUnarchiver &coder)
    : m_photoRotDegree(coder.decodeDouble(kLMPhotoRotDegree))
    , m_placement(LMPlacement::initWithCoder(coder))
    , m_waterInPhotoRect(coder.decodeRect(kLMWaterInPhotoRect))
{
    coder.decodeObjectWith(kLMPhotoShadow, LMShadow::kArchiveClassName,
                           [this](LMKeyedUnarchiver &c) { m_photoShadow = LMShadow::initWithCoder(c); });
}

LMWatermarkBaseItem::~LMWatermarkBaseItem() = default;

QRectF LMWatermarkBaseItem::waterInPhotoRect() const
{
    QMutexLocker locker(&m_rectLock);
    return m_waterInPhotoRect;
}

void LMWatermarkBaseItem::setWaterInPhotoRect(const QRectF &rect)
{
    QMutexLocker locker(&m_rectLock);
    m_waterInPhotoRect = rect;
}

void LMWatermarkBaseItem::encodeWithCoder(LMKeyedArchiver &coder) const
{
    coder.encodeObjectWith(kLMPhotoShadow, LMShadow::kArchiveClassName,
                           [this](LMKeyedArchiver &c) { m_photoShadow.encodeWithCoder(c); });
    coder.encodeDouble(kLMPhotoRotDegree, m_photoRotDegree);
    coder.encodeRect(kLMWaterInPhotoRect, waterInPhotoRect());
    m_placement.encodeWithCoder(coder);
}

std::shared_ptr<LMWatermarkBaseItem> LMWatermarkBaseItem::placedCopy(const QSizeF &referenceSize,
                                                                    const QSizeF &targetSize) const
{
    if (m_placement.isAnchored()) {
        const QRectF own = waterInPhotoRect();
        if (!(own.width() > 0.0 && targetSize.width() > 0.0 && targetSize.height() > 0.0))
            return nullptr;
        const QRectF rect = m_placement.rectOn(targetSize, own.height() / own.width());
        std::shared_ptr<LMWatermarkBaseItem> copy = clone();
        copy->scaleContent(rect.width() / own.width());
        copy->setWaterInPhotoRect(rect);
        return copy;
    }
    const std::optional<QRectF> rect = placedRect(referenceSize, targetSize);
    if (!rect)
        return nullptr;
    std::shared_ptr<LMWatermarkBaseItem> copy = clone();
    const LMWatermarkScaling::Fit fit = LMWatermarkScaling::keptVisible(*rect, m_photoRotDegree, targetSize);
    if (fit.scale < 1.0)
        copy->fitContent(rect->size(), fit.rect.size());
    copy->setWaterInPhotoRect(fit.rect);
    return copy;
}

void LMWatermarkBaseItem::fitContent(const QSizeF &from, const QSizeF &to)
{
    if (from.width() > 0.0)
        scaleContent(to.width() / from.width());
}

void LMWatermarkBaseItem::scaleContent(double factor)
{
    m_photoShadow.offset *= factor;
    m_photoShadow.blurRadius *= factor;
}

void LMWatermarkBaseItem::copyBaseTo(LMWatermarkBaseItem &clone) const
{
    clone.setPhotoShadow(m_photoShadow);
    clone.setPhotoRotDegree(m_photoRotDegree);
    clone.setWaterInPhotoRect(waterInPhotoRect());
    clone.m_placement = m_placement;
}

void LMWatermarkBaseItem::copyBaseTo(LMComposeMark &mark) const
{
    mark.waterInPhotoRect = waterInPhotoRect();
    mark.photoRotDegree = m_photoRotDegree;
    mark.photoShadow = m_photoShadow;
}

bool LMWatermarkBaseItem::hasProperty(LMWatermarkProperty property) const
{
    return property == LMWatermarkProperty::Rect || property == LMWatermarkProperty::Angle
        || property == LMWatermarkProperty::Shadow || property == LMWatermarkProperty::Placement;
}

std::optional<LMWatermarkValue> LMWatermarkBaseItem::value(LMWatermarkProperty property) const
{
    switch (property) {
    case LMWatermarkProperty::Rect:
        return waterInPhotoRect();
    case LMWatermarkProperty::Angle:
        return m_photoRotDegree;
    case LMWatermarkProperty::Shadow:
        return m_photoShadow;
    case LMWatermarkProperty::Placement:
        return m_placement;
    default:
        return std::nullopt;
    }
}

bool LMWatermarkBaseItem::setValue(LMWatermarkProperty property, const LMWatermarkValue &value)
{
    if (!hasProperty(property) || !lmHoldsTypeOf(property, value))
        return false;
    switch (property) {
    case LMWatermarkProperty::Rect:
        setWaterInPhotoRect(std::get<QRectF>(value));
        return true;
    case LMWatermarkProperty::Angle:
        m_photoRotDegree = std::get<double>(value);
        return true;
    case LMWatermarkProperty::Shadow:
        m_photoShadow = std::get<LMShadow>(value);
        return true;
    case LMWatermarkProperty::Placement:
        setPlacement(std::get<LMPlacement>(value));
        return true;
    default:
        return false;
    }
}

std::optional<LMRichText> LMWatermarkBaseItem::textValue() const
{
    if (!hasProperty(LMWatermarkProperty::Text))
        return std::nullopt;
    return std::get<LMRichText>(*value(LMWatermarkProperty::Text));
}

void LMWatermarkBaseItem::accept(LMWatermarkVisitor &visitor) const
{
    visitor.visitOther(*this);
}
