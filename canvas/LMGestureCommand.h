#pragma once

#include "LMImageItemDataItem.h"

#include <QUndoCommand>
#include <functional>
#include <memory>
#include <vector>

// One gesture of the user on the canvas (a press and its drag, a new text, a deletion, a
// typing session) as one undo step, made of the document commands it took. Each part is
// run as it is added; later parts of the same gesture, pushed as commands of their own
// with the same number, merge in, so a whole drag is one step. The step belongs to its
// photo: before it is undone or redone, prepare is called with that photo.
class LMGestureCommand : public QUndoCommand
{
public:
    using Prepare = std::function<void(const std::shared_ptr<LMImageItemDataItem> &photo)>;

    // gesture 0 never merges.
    LMGestureCommand(const QString &text, quint64 gesture, std::shared_ptr<LMImageItemDataItem> photo,
                     Prepare prepare);
    ~LMGestureCommand() override;

    // Runs the part and keeps it, folded into the previous part when the two merge; a
    // part that is obsolete is dropped. A gesture without parts is obsolete.
    void addStep(QUndoCommand *step);
    bool isEmpty() const { return m_steps.empty(); }

    void redo() override;
    void undo() override;
    int id() const override;
    // The later part's parts join this one; the step is named after the latest part.
    bool mergeWith(const QUndoCommand *other) override;

private:
    void keep(std::unique_ptr<QUndoCommand> step);

    quint64 m_gesture;
    std::shared_ptr<LMImageItemDataItem> m_photo;
    Prepare m_prepare;
    // Mutable: a merged gesture hands its parts over (QUndoStack deletes it afterwards).
    mutable std::vector<std::unique_ptr<QUndoCommand>> m_steps;
    bool m_firstRedoPending = true;
};
