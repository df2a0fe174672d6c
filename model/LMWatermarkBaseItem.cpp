#include "LMWatermarkBaseItem.h"

#include <QMutexLocker>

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
