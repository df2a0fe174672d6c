#include "LMTextTemplateStore.h"

#include "LMImageIO.h"
#include "LMStoredTemplateList.h"

LMTextTemplateStore::LMTextTemplateStore(LMUserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_templates.reserve(4);
}

LMTextTemplateStore::LMTextTemplateStore(QObject *parent)
    : LMTextTemplateStore(LMUserDefaults::standardUserDefaults(), parent)
{
}

void LMTextTemplateStore::load()
{
    m_templates = lmReadStoredTemplateList<LMTextWaterTemplateList>(m_defaults, QString::fromLatin1(kLMTextWaterTemplateData),
                                                    &unarchivedTextWaterTemplates);
    emit changed();
}

void LMTextTemplateStore::save() const
{
    m_defaults.setData(QString::fromLatin1(kLMTextWaterTemplateData), archivedTextWaterTemplates(m_templates));
}

void LMTextTemplateStore::addTemplate(const LMTextWatermarkItem &watermark, const QString &photoPath)
{
    LMTextWaterTemplate entry;
    entry.item = std::static_pointer_cast<LMTextWatermarkItem>(watermark.clone());
    const QSizeF nominal = LMImageIO::nominalSize(photoPath);
    entry.photoSize = nominal.isValid() ? nominal : QSizeF(0.0, 0.0);
    m_templates.append(entry);
    emit changed();
}

bool LMTextTemplateStore::removeTemplate(qsizetype index)
{
    if (index < 0 || index >= m_templates.size())
        return false;
    m_templates.removeAt(index);
    emit changed();
    return true;
}
