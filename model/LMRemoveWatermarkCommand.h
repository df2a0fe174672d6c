#pragma once

#include "LMImageItemDataItem.h"

#include <QUndoCommand>

class LMPhotoDocument;

// Takes the watermark at an index out of a photo's list; undo puts it back there.
class LMRemoveWatermarkCommand : public QUndoCommand
{
public:
    LMRemoveWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo, qint64 index,
                             QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    LMPhotoDocument &m_document;
    std::shared_ptr<LMImageItemDataItem> m_photo;
    qint64 m_index;
    std::shared_ptr<LMWatermarkBaseItem> m_watermark;
};
