#include "AppDelegate.h"

#include "LMImageIO.h"
#include "LMImageTabViewController.h"
#include "LMImageWatermarkItem.h"
#include "LMInsertWatermarkCommand.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMTextTabViewController.h"
#include "LMTextWatermarkItem.h"
#include "LMWatermarkScaling.h"

// Copying the shown photo's watermarks onto every other photo of the list.

namespace {

// A copy of the reference watermark placed for the target photo; nullptr for a kind that
// is not copied.
std::shared_ptr<LMWatermarkBaseItem> placedCopy(const LMWatermarkBaseItem &reference, const LMImageItemDataItem &target,
                                                const QSizeF &referenceSize)
{
    if (const auto *image = dynamic_cast<const LMImageWatermarkItem *>(&reference)) {
        std::shared_ptr<LMImageWatermarkItem> copy = LMImageTabViewController::imageWatermarkItemClone(*image);
        if (!AppDelegate::processEachImageWaterArrDataInSameScale(*copy, target, *image, referenceSize))
            return nullptr;
        return copy;
    }
    if (const auto *text = dynamic_cast<const LMTextWatermarkItem *>(&reference)) {
        std::shared_ptr<LMTextWatermarkItem> copy = LMTextTabViewController::textWatermarkItemClone(*text);
        LMTextTabViewController::processEachTextWaterArrDataInSameScale(*copy, target, *text, referenceSize);
        return copy;
    }
    return nullptr;
}

} // namespace

bool AppDelegate::processEachImageWaterArrDataInSameScale(LMImageWatermarkItem &newWater,
                                                          const LMImageItemDataItem &eachPhoto,
                                                          const LMImageWatermarkItem &referenceWater,
                                                          const QSizeF &referencePhotoSize)
{
    const std::optional<QRectF> rect
        = LMWatermarkScaling::imageRect(referenceWater.waterInPhotoRect(), referencePhotoSize, eachPhoto.photoSize());
    if (!rect)
        return false;
    newWater.setWaterInPhotoRect(*rect);
    return true;
}

void AppDelegate::applyWaterToAll()
{
    const std::shared_ptr<LMImageItemDataItem> reference = shownPhoto();
    if (m_document.isEmpty() || !reference)
        return;
    // The ratios need the reference file's own size, read now; without it nothing is copied.
    const QSizeF referenceSize = LMImageIO::nominalSize(reference->pathFile());
    if (!(referenceSize.width() > 0.0 && referenceSize.height() > 0.0))
        return;
    const LMWatermarkList watermarks = reference->arrWaterObj();
    QUndoStack *undo = m_document.undoStack();
    undo->beginMacro(tr("Apply to All"));
    for (const std::shared_ptr<LMImageItemDataItem> &target : LMImageItemList(m_document.photos())) {
        if (target == reference)
            continue;
        for (qint64 i = target->arrWaterObj().size() - 1; i >= 0; --i)
            undo->push(new LMRemoveWatermarkCommand(m_document, target, i));
        for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : watermarks) {
            if (!watermark)
                continue;
            if (std::shared_ptr<LMWatermarkBaseItem> copy = placedCopy(*watermark, *target, referenceSize))
                undo->push(new LMInsertWatermarkCommand(m_document, target, target->arrWaterObj().size(), copy));
        }
    }
    undo->endMacro();
}
