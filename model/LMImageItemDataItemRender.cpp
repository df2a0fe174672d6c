// Rendering of a photo item: the transform of its watermarks and the copy for saving.

#include "LMImageItemDataItem.h"

#include "LMPhotoSnapshot.h"
#include "LMRotateTransform.h"

QTransform LMImageItemDataItem::rotateTransform(const QRectF &rect, int degree)
{
    return lmRotateTransform(rect, double(degree));
}

LMPhotoSnapshot LMImageItemDataItem::snapshotForSave(qint64 counter) const
{
    return LMPhotoSnapshot::capture(m_strOriginPath, m_photoSize, m_arrWaterObj, -1, counter);
}
