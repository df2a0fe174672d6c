#include "LMGestureCommand.h"

namespace {

constexpr int kGestureCommandId = 0x4c4d47;

} // namespace

LMGestureCommand::LMGestureCommand(const QString &text, quint64 gesture, std::shared_ptr<LMImageItemDataItem> photo,
                                   Prepare prepare)
    : QUndoCommand(text)
    , m_gesture(gesture)
    , m_photo(std::move(photo))
    , m_prepare(std::move(prepare))
{
    setObsolete(true);
}

LMGestureCommand::~LMGestureCommand() = default;

void LMGestureCommand::addStep(QUndoCommand *step)
{
    std::unique_ptr<QUndoCommand> owned(step);
    if (!owned || owned->isObsolete())
        return;
    owned->redo();
    keep(std::move(owned));
}

void LMGestureCommand::keep(std::unique_ptr<QUndoCommand> step)
{
    QUndoCommand *last = m_steps.empty() ? nullptr : m_steps.back().get();
    if (last && last->id() != -1 && last->id() == step->id() && last->mergeWith(step.get()))
        return;
    m_steps.push_back(std::move(step));
    setObsolete(false);
}

void LMGestureCommand::redo()
{
    // The parts ran when they were added; the stack's first redo finds them done.
    if (std::exchange(m_firstRedoPending, false))
        return;
    if (m_prepare)
        m_prepare(m_photo);
    for (const std::unique_ptr<QUndoCommand> &step : m_steps)
        step->redo();
}

void LMGestureCommand::undo()
{
    if (m_prepare)
        m_prepare(m_photo);
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        (*it)->undo();
}

int LMGestureCommand::id() const
{
    return m_gesture != 0 ? kGestureCommandId : -1;
}

bool LMGestureCommand::mergeWith(const QUndoCommand *other)
{
    // The stack merges only commands of equal id, and only this class uses its id.
    const auto *later = static_cast<const LMGestureCommand *>(other);
    if (later->m_gesture != m_gesture || later->m_photo != m_photo)
        return false;
    for (std::unique_ptr<QUndoCommand> &step : later->m_steps)
        keep(std::move(step));
    later->m_steps.clear();
    setText(later->text());
    return true;
}
