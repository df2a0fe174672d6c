#pragma once

#include "LMCoding.h"
#include "LMImageBrowserItem.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class LMKeyedUnarchiver;

// Where the image template list is stored, and the key of a template's path.
inline constexpr char kLMImageWaterTemplateData[] = "LMImageWaterTemplateData";
inline constexpr char kLMImagePath[] = "LMImagePath";
// The folders, inside the application-support folder, of the template files (kept) and
// of the copies applied templates use (removed at termination).
inline constexpr char kLMImageWatermarkTemplateFolder[] = "ImageWatermarkTemplate";
inline constexpr char kLMImageWatermarkTemplateTempFolder[] = "ImageWatermarkTemplateTemp";

// One image template: the path of its picture file, shown by the template browser.
class LMImageWaterTemplateItem : public LMImageBrowserItem, public LMCoding
{
public:
    static constexpr QLatin1StringView kArchiveClassName{"LMImageWaterTemplateItem"};

    LMImageWaterTemplateItem() = default;
    explicit LMImageWaterTemplateItem(const QString &path) : m_watermarkPath(path) {}

    const QString &watermarkPath() const { return m_watermarkPath; }
    void setWatermarkPath(const QString &path) { m_watermarkPath = path; }

    QString imageRepresentation() const override { return m_watermarkPath; }
    // A new identity on every call: the path, "_" and a counter starting at 1.
    QString imageUID() override;
    // The file name with its extension.
    QString imageTitle() const override;

    // The two folders' paths; empty when there is no application-support folder.
    static QString templateFolderPath();
    static QString temporaryFolderPath();
    // The name a copy of fileName takes in folder: fileName itself while free, else the
    // first free name_n.ext from n = 1.
    static QString freeTemplateName(const QString &folder, const QString &fileName);
    // Whether path names a file directly inside the template folder.
    static bool isInTemplateFolder(const QString &path);

    QString archiveClassName() const override { return kArchiveClassName; }
    // The path under kLMImagePath.
    void encodeWithCoder(LMKeyedArchiver &coder) const override;
    // The path from kLMImagePath; the counter starts again at 0.
    static std::shared_ptr<LMImageWaterTemplateItem> initWithCoder(LMKeyedUnarchiver &coder);

private:
    QString m_watermarkPath;
    qint64 imgID = 0;
};

using LMImageWaterTemplateList = QList<std::shared_ptr<LMImageWaterTemplateItem>>;

// The keyed archive of the list, as it is stored under kLMImageWaterTemplateData.
QByteArray archivedImageWaterTemplates(const LMImageWaterTemplateList &templates);
// None when data holds no template list. Entries that cannot be decoded are left out
// and counted in lost, so the caller can keep the stored data aside.
std::optional<LMImageWaterTemplateList> unarchivedImageWaterTemplates(const QByteArray &data, qsizetype *lost = nullptr);
