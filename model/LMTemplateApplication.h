#pragma once

#include "LMImageItemDataItem.h"

#include <functional>
#include <memory>

class LMImageWaterTemplateItem;
class LMImageWatermarkItem;
class LMPhotoDocument;
struct LMTextWaterTemplate;

// Putting a stored template on a photo. The template itself never changes, so it can be
// applied any number of times.
class LMTemplateApplication
{
public:
    // Told what the edit is about to do, so that a listener to the document's changes
    // finds the pick already where the change leaves it.
    struct Hooks {
        // The watermark index picked next: -1 before the empty text is taken away, the
        // new watermark's index before it goes in.
        std::function<void(qint64)> pick;
        // Runs between the removal and the insertion (ending in-place editing).
        std::function<void()> beforeInsert;
    };

    // A clone of the template's watermark placed on photo by the text rule.
    static std::shared_ptr<LMWatermarkBaseItem> placedTextTemplate(const LMTextWaterTemplate &entry,
                                                                   const LMImageItemDataItem &photo);
    // As one undo step: takes away the text watermark at emptyTextIndex when it has no
    // characters, then puts the placed clone on top of photo's watermarks. Answers the new
    // watermark's index; -1, changing nothing, for a photo not in the document or a
    // template without a watermark.
    static qint64 applyTextTemplate(LMPhotoDocument &document, const std::shared_ptr<LMImageItemDataItem> &photo,
                                    const LMTextWaterTemplate &entry, qint64 emptyTextIndex = -1,
                                    const Hooks &hooks = {});

    // A picture watermark with the default style, its picture read from the template's
    // file and its path that of the file's copy in the temporary folder (made on first
    // use in a run and then used as it is; the template's own file when the copy cannot
    // be made). nullptr when the picture cannot be decoded.
    static std::shared_ptr<LMImageWatermarkItem> imageTemplateWatermark(const LMImageWaterTemplateItem &entry);

private:
    static bool isEmptyText(const LMPhotoDocument &document, const std::shared_ptr<LMImageItemDataItem> &photo,
                            qint64 index);
};
