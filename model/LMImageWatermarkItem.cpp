#include "LMImageWatermarkItem.h"

#include "LMArchiveClassRegistry.h"
#include "LMComposeMark.h"
#include "LMWatermarkScaling.h"
#include "LMWatermarkVisitor.h"

LM_REGISTER_ARCHIVE_CLASS(LMImageWatermarkItem);

LMImageWatermarkItem::LMImageWatermarkItem(LMKeyedUnarchiver &coder)
    : LMWatermarkBaseItem(coder)
{
}

LMImageWatermarkItem::~LMImageWatermarkItem() = default;

std::shared_ptr<LMImageWatermarkItem> LMImageWatermarkItem::initWithCoder(LMKeyedUnarchiver &coder)
{
    return std::make_shared<LMImageWatermarkItem>(coder);
}

std::shared_ptr<LMWatermarkBaseItem> LMImageWatermarkItem::clone() const
{
    auto copy = std::make_shared<LMImageWatermarkItem>();
    copyBaseTo(*copy);
    copy->setTransparency(m_transparency);
    copy->setImagePath(m_imagePath);
    copy->setImage(m_image);
    return copy;
}

std::optional<QRectF> LMImageWatermarkItem::placedRect(const QSizeF &referenceSize, const QSizeF &targetSize) const
{
    return LMWatermarkScaling::imageRect(waterInPhotoRect(), referenceSize, targetSize);
}

LMComposeMark LMImageWatermarkItem::composeMark() const
{
    LMComposeMark mark;
    mark.kind = LMComposeMark::Kind::Image;
    copyBaseTo(mark);
    mark.image = m_image;
    mark.transparency = m_transparency;
    return mark;
}

bool LMImageWatermarkItem::hasProperty(LMWatermarkProperty property) const
{
    return property == LMWatermarkProperty::Transparency || LMWatermarkBaseItem::hasProperty(property);
}

std::optional<LMWatermarkValue> LMImageWatermarkItem::value(LMWatermarkProperty property) const
{
    if (property == LMWatermarkProperty::Transparency)
        return m_transparency;
    return LMWatermarkBaseItem::value(property);
}

bool LMImageWatermarkItem::setValue(LMWatermarkProperty property, const LMWatermarkValue &value)
{
    if (property != LMWatermarkProperty::Transparency)
        return LMWatermarkBaseItem::setValue(property, value);
    if (!std::holds_alternative<double>(value))
        return false;
    m_transparency = std::get<double>(value);
    return true;
}

void LMImageWatermarkItem::accept(LMWatermarkVisitor &visitor) const
{
    visitor.visit(*this);
}
