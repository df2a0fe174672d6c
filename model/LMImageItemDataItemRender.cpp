// Rendering of a photo item: the transform of its watermarks and the display rendering.

#include "LMImageItemDataItem.h"

#include "LMComposer.h"
#include "LMDisplayPhotoCache.h"
#include "LMPhotoSnapshot.h"
#include "LMRotateTransform.h"

QTransform LMImageItemDataItem::rotateTranform(const QRectF &rect, int degree)
{
    return lmRotateTransform(rect, double(degree));
}

QImage LMImageItemDataItem::showImageForDisplay(const QSize &displaySize)
{
    // The canvas's way to the photo: the cache's lookup, here waited for.
    LMDisplayPhotoCache &cache = LMDisplayPhotoCache::shared();
    LMDisplayPhotoCache::Lookup found = cache.lookup(m_strOriginPath, displaySize);
    for (int attempt = 0; !found.ready && attempt < 3; ++attempt) {
        cache.waitForIdle();
        found = cache.lookup(m_strOriginPath, displaySize);
    }
    const LMDisplayPhotoCache::Photo &photo = found.photo;
    if (!found.ready || photo.image.isNull() || photo.fullSize.isEmpty())
        return {};
    QImage image = photo.image;
    const QSizeF scale(double(image.width()) / photo.fullSize.width(),
                       double(image.height()) / photo.fullSize.height());
    const qint64 hiddenText = m_idDelegate ? m_idDelegate->noShowTextWaterIndex() : -1;
    LMComposer::compose(image, LMPhotoSnapshot::capture(m_strOriginPath, m_photoSize, m_arrWaterObj, hiddenText), scale);
    return image;
}

LMPhotoSnapshot LMImageItemDataItem::snapshotForSave() const
{
    return LMPhotoSnapshot::capture(m_strOriginPath, m_photoSize, m_arrWaterObj);
}
