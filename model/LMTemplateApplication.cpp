#include "LMTemplateApplication.h"

#include "LMImageIO.h"
#include "LMImageWaterTemplateItem.h"
#include "LMImageWatermarkItem.h"
#include "LMInsertWatermarkCommand.h"
#include "LMPhotoDocument.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMTextWaterTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

std::shared_ptr<LMWatermarkBaseItem> LMTemplateApplication::placedTextTemplate(const LMTextWaterTemplate &entry,
                                                                               const LMImageItemDataItem &photo)
{
    if (!entry.item)
        return nullptr;
    return entry.item->placedCopy(entry.photoSize, photo.photoSize());
}

bool LMTemplateApplication::isEmptyText(const LMPhotoDocument &document,
                                        const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index)
{
    const std::shared_ptr<LMWatermarkBaseItem> entry = document.watermark(photo, index);
    const std::optional<LMRichText> text = entry ? entry->textValue() : std::nullopt;
    return text && text->isEmpty();
}

qint64 LMTemplateApplication::applyTextTemplate(LMPhotoDocument &document,
                                                const std::shared_ptr<LMImageItemDataItem> &photo,
                                                const LMTextWaterTemplate &entry, qint64 emptyTextIndex,
                                                const Hooks &hooks)
{
    if (!document.contains(photo) || !entry.item)
        return -1;
    QUndoStack *undo = document.undoStack();
    undo->beginMacro(QCoreApplication::translate("LMTemplateApplication", "Apply Template"));
    if (isEmptyText(document, photo, emptyTextIndex)) {
        if (hooks.pick)
            hooks.pick(-1);
        undo->push(new LMRemoveWatermarkCommand(document, photo, emptyTextIndex));
    }
    if (hooks.beforeInsert)
        hooks.beforeInsert();
    const qint64 index = photo->arrWaterObj().size();
    if (hooks.pick)
        hooks.pick(index);
    undo->push(new LMInsertWatermarkCommand(document, photo, index, placedTextTemplate(entry, *photo)));
    undo->endMacro();
    return index;
}

std::shared_ptr<LMImageWatermarkItem> LMTemplateApplication::imageTemplateWatermark(const LMImageWaterTemplateItem &entry)
{
    const QString templatePath = entry.watermarkPath();
    const QImage picture = LMImageIO::decode(templatePath);
    if (picture.isNull())
        return nullptr;
    auto watermark = std::make_shared<LMImageWatermarkItem>();
    watermark->setImage(picture);
    watermark->setImagePath(templatePath);
    const QString folder = LMImageWaterTemplateItem::temporaryFolderPath();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString target = QDir(folder).filePath(QFileInfo(templatePath).fileName());
        // A copy made earlier in the run is used as it is.
        if (QFileInfo::exists(target) || QFile::copy(templatePath, target))
            watermark->setImagePath(target);
    }
    return watermark;
}
