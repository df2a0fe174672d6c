#include "LMInsertWatermarkCommand.h"

#include "LMPhotoDocument.h"

#include <QCoreApplication>

LMInsertWatermarkCommand::LMInsertWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo,
                                                   qint64 index, std::shared_ptr<LMWatermarkBaseItem> watermark,
                                                   QUndoCommand *parent)
    : QUndoCommand(QCoreApplication::translate("LMWatermarkCommands", "Add Watermark"), parent)
    , m_document(document)
    , m_photo(std::move(photo))
    , m_index(index)
    , m_watermark(std::move(watermark))
{
}

void LMInsertWatermarkCommand::redo()
{
    m_document.insertWatermark(m_photo, m_index, m_watermark);
}

void LMInsertWatermarkCommand::undo()
{
    if (m_document.watermark(m_photo, m_index) == m_watermark)
        m_document.removeWatermark(m_photo, m_index);
}
