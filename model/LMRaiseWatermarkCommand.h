#pragma once

#include "LMImageItemDataItem.h"

#include <QUndoCommand>

class LMPhotoDocument;

// Moves a watermark within its photo's list; raising it to the top moves it to the end.
class LMRaiseWatermarkCommand : public QUndoCommand
{
public:
    LMRaiseWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo, qint64 from,
                            qint64 to, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    LMPhotoDocument &m_document;
    std::shared_ptr<LMImageItemDataItem> m_photo;
    qint64 m_from;
    qint64 m_to;
};
