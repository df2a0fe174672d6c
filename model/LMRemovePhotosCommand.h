#pragma once

#include "LMImageItemDataItem.h"

#include <QList>
#include <QUndoCommand>
#include <utility>

class LMPhotoDocument;

// Takes photos out of the list; undo puts them back where they stood, with their
// watermarks, so removing photos is one step like any edit.
class LMRemovePhotosCommand : public QUndoCommand
{
public:
    LMRemovePhotosCommand(LMPhotoDocument &document, const QList<qint64> &indexes, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    LMPhotoDocument &m_document;
    // Ascending by index: the places the photos had, and have again after undo.
    QList<std::pair<qint64, std::shared_ptr<LMImageItemDataItem>>> m_removed;
};
