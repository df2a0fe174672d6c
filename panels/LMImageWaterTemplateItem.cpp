#include "LMImageWaterTemplateItem.h"

#include "LMArchiveClassRegistry.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <QFileInfo>

LM_REGISTER_ARCHIVE_CLASS(LMImageWaterTemplateItem);

QString LMImageWaterTemplateItem::imageUID()
{
    ++imgID;
    return m_watermarkPath + QLatin1Char('_') + QString::number(imgID);
}

QString LMImageWaterTemplateItem::imageTitle() const
{
    return QFileInfo(m_watermarkPath).fileName();
}

void LMImageWaterTemplateItem::encodeWithCoder(LMKeyedArchiver &coder) const
{
    coder.encodeString(QString::fromLatin1(kLMImagePath), m_watermarkPath);
}

std::shared_ptr<LMImageWaterTemplateItem> LMImageWaterTemplateItem::initWithCoder(LMKeyedUnarchiver &coder)
{
    return std::make_shared<LMImageWaterTemplateItem>(coder.decodeString(QString::fromLatin1(kLMImagePath)));
}

QByteArray archivedImageWaterTemplates(const LMImageWaterTemplateList &templates)
{
    return LMKeyedArchiver::archivedDataWithRootArray(templates);
}

std::optional<LMImageWaterTemplateList> unarchivedImageWaterTemplates(const QByteArray &data, qsizetype *lost)
{
    LMKeyedUnarchiver unarchiver(data);
    if (!unarchiver.isValid())
        return std::nullopt;
    const auto decoded = unarchiver.decodeObjectArrayOfClass<LMImageWaterTemplateItem>(LMKeyedArchiveFormat::kRootKey);
    if (!decoded)
        return std::nullopt;
    LMImageWaterTemplateList templates;
    for (const auto &item : *decoded) {
        if (item)
            templates.append(item);
    }
    if (lost)
        *lost = decoded->size() - templates.size();
    return templates;
}
