#pragma once

#include "LMImageItemDataItem.h"

#include <QUndoCommand>

class LMPhotoDocument;

// Puts a watermark into a photo's list at an index (the list's size appends).
class LMInsertWatermarkCommand : public QUndoCommand
{
public:
    LMInsertWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo, qint64 index,
                             std::shared_ptr<LMWatermarkBaseItem> watermark, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    LMPhotoDocument &m_document;
    std::shared_ptr<LMImageItemDataItem> m_photo;
    qint64 m_index;
    std::shared_ptr<LMWatermarkBaseItem> m_watermark;
};
