#include "LMTextTemplateStore.h"

#include "LMImageIO.h"
#include "LMUserDefaults.h"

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
    const QString key = QString::fromLatin1(kLMTextWaterTemplateData);
    const QByteArray data = m_defaults.dataForKey(key);
    m_templates.clear();
    if (!data.isEmpty()) {
        qsizetype lost = 0;
        std::optional<LMTextWaterTemplateList> stored = unarchivedTextWaterTemplates(data, &lost);
        // What cannot be read is kept aside, since the list is stored again at quit.
        if (!stored || lost > 0)
            m_defaults.keepAsideUndecodable(key);
        if (stored)
            m_templates = std::move(*stored);
    }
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
