#include "LMRaiseWatermarkCommand.h"

#include "LMPhotoDocument.h"

#include <QCoreApplication>

LMRaiseWatermarkCommand::LMRaiseWatermarkCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo,
                                                 qint64 from, qint64 to, QUndoCommand *parent)
    : QUndoCommand(QCoreApplication::translate("LMWatermarkCommands", "Bring Watermark to Front"), parent)
    , m_document(document)
    , m_photo(std::move(photo))
    , m_from(from)
    , m_to(to)
{
    if (from == to || !document.watermark(m_photo, from) || !document.watermark(m_photo, to))
        setObsolete(true);
}

void LMRaiseWatermarkCommand::redo()
{
    m_document.moveWatermark(m_photo, m_from, m_to);
}

void LMRaiseWatermarkCommand::undo()
{
    m_document.moveWatermark(m_photo, m_to, m_from);
}
