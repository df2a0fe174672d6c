#include "LMTextWaterTemplate.h"

#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

QByteArray archivedTextWaterTemplates(const LMTextWaterTemplateList &templates)
{
    LMKeyedArchiver archiver;
    archiver.encodeObjectArrayWith(LMKeyedArchiveFormat::kRootKey, QString(LMTextWaterTemplate::kArchiveClassName),
                                   templates.size(), [&templates](LMKeyedArchiver &coder, qsizetype i) {
                                       coder.encodeObject(QString::fromLatin1(kLMTextWaterTemplateItem), templates[i].item.get());
                                       coder.encodeSize(QString::fromLatin1(kLMPhotoSize), templates[i].photoSize);
                                   });
    return archiver.encodedData();
}

std::optional<LMTextWaterTemplateList> unarchivedTextWaterTemplates(const QByteArray &data, qsizetype *lost)
{
    LMKeyedUnarchiver unarchiver(data);
    if (!unarchiver.isValid())
        return std::nullopt;
    LMTextWaterTemplateList templates;
    qsizetype dropped = 0;
    const bool isList = unarchiver.decodeObjectArrayWith(
        LMKeyedArchiveFormat::kRootKey, QString(LMTextWaterTemplate::kArchiveClassName),
        [&templates, &dropped](LMKeyedUnarchiver &coder) {
            LMTextWaterTemplate entry;
            entry.item = coder.decodeObjectOfClass<LMTextWatermarkItem>(QString::fromLatin1(kLMTextWaterTemplateItem));
            entry.photoSize = coder.decodeSize(QString::fromLatin1(kLMPhotoSize));
            if (entry.item)
                templates.append(entry);
            else
                ++dropped;
        },
        &dropped);
    if (!isList)
        return std::nullopt;
    if (lost)
        *lost = dropped;
    return templates;
}
