// Rendering of a photo item: the photo with its watermarks, for the canvas and for saving.

#include "LMImageItemDataItem.h"

#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMPhotoSnapshot.h"

namespace {

// The display rendering leaves out the text watermark being edited in place.
qint64 hiddenTextIndex(const LMImageItemDataItemDelegate *delegate)
{
    return delegate ? delegate->noShowTextWaterIndex() : -1;
}

} // namespace

QTransform LMImageItemDataItem::rotateTranform(const QRectF &rect, int degree)
{
    const QPointF c(rect.x() + rect.width() * 0.5, rect.y() + rect.height() * 0.5);
    QTransform turn;
    turn.rotate(double(degree));
    return QTransform::fromTranslate(-c.x(), -c.y()) * turn * QTransform::fromTranslate(c.x(), c.y());
}

QImage LMImageItemDataItem::showImage()
{
    return imageWithAllWatermarkForShow(LMImageIO::decode(m_strOriginPath));
}

QImage LMImageItemDataItem::saveImage()
{
    return snapshotForSave().composeForSave();
}

QImage LMImageItemDataItem::imageWithAllWatermarkForShow(QImage image)
{
    const LMPhotoSnapshot snapshot = LMPhotoSnapshot::capture(
        m_strOriginPath, m_photoSize, m_arrWaterObj, hiddenTextIndex(m_idDelegate));
    LMComposer::compose(image, snapshot);
    return image;
}

QImage LMImageItemDataItem::imageWithAllWatermarkForSave(QImage image)
{
    LMComposer::compose(image, snapshotForSave());
    return image;
}

LMPhotoSnapshot LMImageItemDataItem::snapshotForSave() const
{
    return LMPhotoSnapshot::capture(m_strOriginPath, m_photoSize, m_arrWaterObj);
}
