#include "LMApplyToAll.h"

#include "LMImageIO.h"
#include "LMInsertWatermarkCommand.h"
#include "LMPhotoDocument.h"
#include "LMRemoveWatermarkCommand.h"

#include <QCoreApplication>

std::unique_ptr<QUndoCommand> LMApplyToAll::command(LMPhotoDocument &document,
                                                    const std::shared_ptr<LMImageItemDataItem> &reference)
{
    if (!document.contains(reference))
        return nullptr;
    const QSizeF referenceSize = LMImageIO::nominalSize(reference->pathFile());
    if (!(referenceSize.width() > 0.0 && referenceSize.height() > 0.0))
        return nullptr;
    auto all = std::make_unique<QUndoCommand>(QCoreApplication::translate("LMApplyToAll", "Apply to All"));
    const LMWatermarkList watermarks = reference->arrWaterObj();
    for (const std::shared_ptr<LMImageItemDataItem> &target : document.photos()) {
        if (target == reference)
            continue;
        // Made before any runs: each removal records the watermark now at its index, and
        // the copies go in from 0 once the list is empty.
        for (qint64 i = target->arrWaterObj().size() - 1; i >= 0; --i)
            new LMRemoveWatermarkCommand(document, target, i, all.get());
        qint64 index = 0;
        for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : watermarks) {
            std::shared_ptr<LMWatermarkBaseItem> copy
                = watermark ? watermark->placedCopy(referenceSize, target->photoSize()) : nullptr;
            if (copy)
                new LMInsertWatermarkCommand(document, target, index++, copy, all.get());
        }
    }
    return all;
}

bool LMApplyToAll::apply(LMPhotoDocument &document, const std::shared_ptr<LMImageItemDataItem> &reference)
{
    std::unique_ptr<QUndoCommand> all = command(document, reference);
    if (!all)
        return false;
    document.undoStack()->push(all.release());
    return true;
}
