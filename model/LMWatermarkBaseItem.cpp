#include "LMWatermarkBaseItem.h"

#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <QMutexLocker>

LMWatermarkBaseItem::LMWatermarkBaseItem(LMKeyedUnarchiver &coder)
    : m_photoRotDegree(coder.decodeDouble(kLMPhotoRotDegree))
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
}
