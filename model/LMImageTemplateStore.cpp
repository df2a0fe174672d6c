#include "LMImageTemplateStore.h"

#include "LMStoredTemplateList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LMImageTemplateStore::LMImageTemplateStore(LMUserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_templates.reserve(4);
}

LMImageTemplateStore::LMImageTemplateStore(QObject *parent)
    : LMImageTemplateStore(LMUserDefaults::standardUserDefaults(), parent)
{
}

void LMImageTemplateStore::load()
{
    m_templates = lmReadStoredTemplateList<LMImageWaterTemplateList>(m_defaults, QString::fromLatin1(kLMImageWaterTemplateData),
                                                    &unarchivedImageWaterTemplates);
    emit changed();
}

void LMImageTemplateStore::save() const
{
    m_defaults.setData(QString::fromLatin1(kLMImageWaterTemplateData), archivedImageWaterTemplates(m_templates));
}

void LMImageTemplateStore::addTemplate(const QString &picturePath)
{
    QString stored = picturePath;
    const QString folder = LMImageWaterTemplateItem::templateFolderPath();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString name = LMImageWaterTemplateItem::freeTemplateName(folder, QFileInfo(picturePath).fileName());
        const QString target = QDir(folder).filePath(name);
        if (QFile::copy(picturePath, target))
            stored = target;
    }
    m_templates.append(std::make_shared<LMImageWaterTemplateItem>(stored));
    emit changed();
}

bool LMImageTemplateStore::removeTemplateFile(const QString &path)
{
    if (!LMImageWaterTemplateItem::isInTemplateFolder(path))
        return true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

bool LMImageTemplateStore::removeTemplate(qsizetype index)
{
    if (index < 0 || index >= m_templates.size() || !removeTemplateFile(m_templates.at(index)->watermarkPath()))
        return false;
    m_templates.removeAt(index);
    emit changed();
    return true;
}

void LMImageTemplateStore::removeTemporaryFolder()
{
    const QString folder = LMImageWaterTemplateItem::temporaryFolderPath();
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink())
        QDir(folder).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(folder);
}
