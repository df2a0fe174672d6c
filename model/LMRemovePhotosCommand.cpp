#include "LMRemovePhotosCommand.h"

#include "LMPhotoDocument.h"

#include <QCoreApplication>
#include <algorithm>

LMRemovePhotosCommand::LMRemovePhotosCommand(LMPhotoDocument &document, const QList<qint64> &indexes,
                                             QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
{
    QList<qint64> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (qint64 index : sorted) {
        if (const std::shared_ptr<LMImageItemDataItem> photo = document.photo(index))
            m_removed.append({index, photo});
    }
    setText(m_removed.size() == 1 ? QCoreApplication::translate("LMWatermarkCommands", "Remove Photo")
                                  : QCoreApplication::translate("LMWatermarkCommands", "Remove Photos"));
    if (m_removed.isEmpty())
        setObsolete(true);
}

void LMRemovePhotosCommand::redo()
{
    QList<qint64> indexes;
    for (const auto &[index, photo] : m_removed) {
        // Only while each photo is where it was taken from; otherwise the list moved on
        // under the stack and nothing is changed.
        if (m_document.photo(index) != photo)
            return;
        indexes.append(index);
    }
    m_document.removePhotos(indexes);
}

void LMRemovePhotosCommand::undo()
{
    for (const auto &[index, photo] : m_removed) {
        if (m_document.contains(photo))
            return;
    }
    m_document.restorePhotos(m_removed);
}
