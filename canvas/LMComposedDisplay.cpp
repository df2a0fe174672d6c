#include "LMComposedDisplay.h"

#include "LMComposer.h"
#include "LMImageItemDataItem.h"
#include "LMPhotoSnapshot.h"

const QImage &LMComposedDisplay::composed(const std::shared_ptr<LMImageItemDataItem> &item,
                                          const LMDisplayPhotoCache::Photo &photo, qint64 hiddenText,
                                          double devicePixelRatio)
{
    const qint64 photoKey = photo.image.cacheKey();
    if (matches(*item, photoKey, hiddenText)) {
        // Metadata only; set here, where the image is not shared, it copies no pixels.
        m_composed.setDevicePixelRatio(devicePixelRatio);
        return m_composed;
    }
    m_composed = QImage();
    QImage image = photo.image;
    const QSizeF scale(double(image.width()) / photo.fullSize.width(),
                       double(image.height()) / photo.fullSize.height());
    const LMPhotoSnapshot snapshot
        = LMPhotoSnapshot::capture(item->pathFile(), item->photoSize(), item->arrWaterObj(), hiddenText);
    LMComposer::compose(image, snapshot, scale);
    image.setDevicePixelRatio(devicePixelRatio);
    m_key = Key{item, item->revision(), hiddenText, photoKey};
    m_composed = image;
    return m_composed;
}

bool LMComposedDisplay::matches(const LMImageItemDataItem &item, qint64 photoKey, qint64 hiddenText) const
{
    return !m_composed.isNull() && m_key.item.lock().get() == &item && m_key.revision == item.revision()
        && m_key.hiddenText == hiddenText && m_key.photoKey == photoKey;
}

void LMComposedDisplay::clear()
{
    m_key = Key();
    m_composed = QImage();
}
