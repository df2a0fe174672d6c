#pragma once

#include "LMImageItemDataItem.h"

#include <QUndoCommand>
#include <memory>

class LMPhotoDocument;

// Copying one photo's watermarks onto every other photo of a document: each other photo
// loses its own watermarks and gets placed copies of the reference's, in their order,
// each placed by its kind's rule for the ratios of that photo's pixel size to the
// reference's nominal size (read from the reference's file). A copy that cannot be
// placed (a picture on a photo of no size) is left off that photo. The reference keeps
// its watermarks.
class LMApplyToAll
{
public:
    // The whole edit as one undo command, not yet done (pushing it does it); nullptr when
    // the reference is not in the document or its file's size cannot be read, since
    // then there are no ratios to place by.
    static std::unique_ptr<QUndoCommand> command(LMPhotoDocument &document,
                                                 const std::shared_ptr<LMImageItemDataItem> &reference);
    // Pushes the command onto the document's stack; false when there is none.
    static bool apply(LMPhotoDocument &document, const std::shared_ptr<LMImageItemDataItem> &reference);
};
