#include "LMRemoveWatermarkCommand.h"

#include "LMPhotoDocument.h"

#include <QCoreApplication>

LMRemoveWatermarkCommand::LMRemoveWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo,
                                                   qint64 index, QUndoCommand *parent)
    : QUndoCommand(QCoreApplication::translate("LMWatermarkCommands", "Delete Watermark"), parent)
    , m_document(document)
    , m_photo(std::move(photo))
    , m_index(index)
    , m_watermark(document.watermark(m_photo, index))
{
    if (!m_watermark)
        setObsolete(true);
}

void LMRemoveWatermarkCommand::redo()
{
    if (m_document.watermark(m_photo, m_index) == m_watermark)
        m_document.removeWatermark(m_photo, m_index);
}

void LMRemoveWatermarkCommand::undo()
{
    if (m_watermark)
        m_document.insertWatermark(m_photo, m_index, m_watermark);
}
