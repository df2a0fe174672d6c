#include "LMImageWaterTemplateItem.h"

#include <QFileInfo>

QString LMImageWaterTemplateItem::imageUID()
{
    ++imgID;
    return m_watermarkPath + QLatin1Char('_') + QString::number(imgID);
}

QString LMImageWaterTemplateItem::imageTitle() const
{
    return QFileInfo(m_watermarkPath).fileName();
}
