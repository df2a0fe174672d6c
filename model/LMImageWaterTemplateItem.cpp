#include "LMImageWaterTemplateItem.h"

#include "LMArchiveClassRegistry.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString applicationSupportFolder(const char *name)
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    if (locations.isEmpty())
        return {};
    return locations.first() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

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

QString LMImageWaterTemplateItem::templateFolderPath()
{
    return applicationSupportFolder(kLMImageWatermarkTemplateFolder);
}

QString LMImageWaterTemplateItem::temporaryFolderPath()
{
    return applicationSupportFolder(kLMImageWatermarkTemplateTempFolder);
}

QString LMImageWaterTemplateItem::freeTemplateName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    QString name = fileName;
    const QFileInfo info(fileName);
    for (int n = 1; QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    return name;
}

bool LMImageWaterTemplateItem::isInTemplateFolder(const QString &path)
{
    const QString folder = templateFolderPath();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The folder holding the entry (not what a link there points to) must be the template folder.
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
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
