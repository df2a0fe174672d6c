#include "LMImageItemDataItem.h"

#include "LMImageIO.h"

#include <QFileInfo>

std::shared_ptr<LMImageItemDataItem> LMImageItemDataItem::initWithPathFile(const QString &path)
{
    return std::shared_ptr<LMImageItemDataItem>(new LMImageItemDataItem(path));
}

LMImageItemDataItem::LMImageItemDataItem(const QString &path)
    : m_strOriginPath(path)
{
    const QSize pixels = LMImageIO::pixelSize(path);
    m_photoSize = pixels.isValid() ? QSizeF(pixels) : QSizeF(0.0, 0.0);
}

LMImageItemDataItem::~LMImageItemDataItem() = default;

QString LMImageItemDataItem::imageUID()
{
    ++imgID_;
    return m_strOriginPath + QLatin1Char('_') + QString::number(imgID_);
}

QString LMImageItemDataItem::imageTitle() const
{
    return QFileInfo(m_strOriginPath).fileName();
}
