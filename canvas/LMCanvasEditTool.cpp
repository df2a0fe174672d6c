#include "LMCanvasEditTool.h"

#include "LMCanvasCursors.h"
#include "LMCanvasGeometry.h"
#include "LMEditingContext.h"
#include "LMGestureCommand.h"
#include "LMInsertWatermarkCommand.h"
#include "LMMouseEditGeometry.h"
#include "LMPhotoDocument.h"
#include "LMRaiseWatermarkCommand.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextEditorGeometry.h"
#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

const QString kTextParametersOffCommand = QStringLiteral("textwatermarkParaCtrDisable");
const QString kNeedsSavingCommand = QStringLiteral("isNeedSaveYES");
const QString kTextRemovedCommand = QStringLiteral("textwatermarkReset");
const QString kImageRemovedCommand = QStringLiteral("imagewatermarkReset");

void showCursor(QWidget &widget, std::optional<LMCanvasCursors::Kind> kind)
{
    if (kind)
        widget.setCursor(LMCanvasCursors::cursor(*kind));
}

// The move of an arrow key without other modifiers than Shift (ten times as far), view
// space; none for any other key.
std::optional<QPointF> arrowStep(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~Qt::ShiftModifier)
        return std::nullopt;
    const double step = modifiers & Qt::ShiftModifier ? 10.0 : 1.0;
    switch (event.key()) {
    case Qt::Key_Left:
        return QPointF(-step, 0.0);
    case Qt::Key_Right:
        return QPointF(step, 0.0);
    case Qt::Key_Up:
        return QPointF(0.0, step);
    case Qt::Key_Down:
        return QPointF(0.0, -step);
    default:
        return std::nullopt;
    }
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

LMCanvasEditTool::LMCanvasEditTool(LMWaterEffectView &view)
    : m_view(view)
    , m_typing(*this, view)
{
    connect(&m_typing, &LMInPlaceTyping::escapePressed, this, &LMCanvasEditTool::escapeEditing);
}

LMCanvasEditTool::~LMCanvasEditTool() = default;

void LMCanvasEditTool::reset()
{
    endArrowRun();
    m_lastPressedIndex = -2;
    m_hoveredIndex = -1;
    m_creatingText = false;
}

LMEditingContext *LMCanvasEditTool::context() const
{
    return m_view.editingContext();
}

LMPhotoDocument *LMCanvasEditTool::document() const
{
    return m_view.photoDocument();
}

qint64 LMCanvasEditTool::picked() const
{
    return m_view.pickedIndex();
}

void LMCanvasEditTool::pick(qint64 index)
{
    if (LMEditingContext *editing = context())
        editing->setPickedWatermarkIndex(index);
}

std::shared_ptr<LMImageItemDataItem> LMCanvasEditTool::shownPhotoOrArrow()
{
    std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData();
    if (!photo)
        m_view.setCursor(Qt::ArrowCursor);
    return photo;
}

void LMCanvasEditTool::setHoveredIndex(qint64 index)
{
    if (index == m_hoveredIndex)
        return;
    m_view.updateWaterFrames(std::exchange(m_hoveredIndex, index), index);
}

// Press ------------------------------------------------------------------------------------

bool LMCanvasEditTool::mouseDown(const QMouseEvent &event, int clickCount)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhotoOrArrow();
    if (!photo)
        return false;
    endTypingInPlace();
    endArrowRun();
    m_gesture = newGestureNumber();
    m_pressPoint = m_view.viewPointOf(event.position());
    pick(m_view.indexOfPointInWaterRect(m_pressPoint));
    m_pressedWatermark = m_view.objectInWaterArrAtIndex(picked());
    if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
        delegate->refreshWaterParaPanel(picked());

    const std::shared_ptr<LMWatermarkBaseItem> pressed = m_view.objectInWaterArrAtIndex(picked());
    if (clickCount >= 2 && pressed && pressed->hasProperty(LMWatermarkProperty::Text)) {
        m_typing.open(m_view.watermarkInViewRect(picked()));
        m_view.update();
        if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
            delegate->setParaCtrlStatus(kTextParametersOffCommand);
    }

    if (picked() < 0) {
        m_action = MouseActionNone;
        m_view.update();
    } else {
        m_hoveredIndex = -1;
        m_pressedRect = m_view.watermarkInViewRect(picked());
        if (picked() != m_lastPressedIndex)
            raisePickedWatermark(photo);
        choosePressAction(m_view.hitTarget(picked()));
    }
    m_lastPressedIndex = picked();
    return true;
}

void LMCanvasEditTool::endTypingInPlace()
{
    if (const std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData())
        removeEmptyPickedText(photo);
    if (m_typing.editor()) {
        stopEditing();
        m_view.update();
    } else if (LMEditingContext *editing = context()) {
        editing->setTextEditingIndex(-1);
    }
}

void LMCanvasEditTool::stopEditing()
{
    m_typing.stop();
    pick(-1);
}

// A text watermark left without text is taken out when the next press comes; erased
// while typed in place, the erasure and the removal are one step.
void LMCanvasEditTool::removeEmptyPickedText(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    const qint64 index = picked();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(index);
    const std::optional<LMRichText> text = entry ? entry->textValue() : std::nullopt;
    if (!text || !text->isEmpty())
        return;
    const quint64 gesture = m_typing.types(photo, index) ? m_typing.gesture() : 0;
    pick(-1);
    LMPhotoDocument *target = document();
    if (!target)
        return;
    pushGesture(tr("Delete"), gesture, photo, [&](LMGestureCommand &step) {
        step.addStep(new LMRemoveWatermarkCommand(*target, photo, index));
    });
}

// The picked watermark goes to the end of the list, drawn over all others from now on;
// the canvas is repainted for the new pick.
void LMCanvasEditTool::raisePickedWatermark(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    LMPhotoDocument *target = document();
    const qint64 last = photo->arrWaterObj().size() - 1;
    const qint64 from = picked();
    m_view.update();
    if (!target || from == last)
        return;
    // Named after what the press goes on to do; the drag that follows joins the step.
    const qint32 action = LMWatermarkHitTest::mouseActionAt(m_view.hitTarget(from), m_pressPoint);
    // Picked at its new place before the document reports the move.
    pick(last);
    if (m_typing.types(photo, from))
        m_typing.moveTo(last);
    pushGesture(gestureText(action), m_gesture, photo, [&](LMGestureCommand &step) {
        step.addStep(new LMRaiseWatermarkCommand(*target, photo, from, last));
    });
}

void LMCanvasEditTool::choosePressAction(const LMWatermarkHitTest::Target &target)
{
    const LMMouseAction action = LMWatermarkHitTest::mouseActionAt(target, m_pressPoint);
    if (action == MouseActionNone)
        return;
    m_action = action;
    showCursor(m_view, LMCanvasCursors::pressCursorOfShape(action));
}

// Drag -------------------------------------------------------------------------------------

bool LMCanvasEditTool::mouseDragged(const QMouseEvent &event)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhotoOrArrow();
    if (!photo)
        return false;
    const QPointF p = m_view.viewPointOf(event.position());
    if (picked() < 0) {
        // Only a press on empty canvas starts a rubber band.
        if (m_action == MouseActionNone && m_view.isTextTabShown())
            dragRubberBand(p);
        return true;
    }
    dragPickedWatermark(photo, p, event.modifiers());
    return true;
}

void LMCanvasEditTool::dragRubberBand(const QPointF &p)
{
    m_view.setCursor(Qt::CrossCursor);
    const QRectF before = m_creatingText ? m_creationRect : QRectF();
    m_creatingText = true;
    m_creationRect = LMMouseEditGeometry::rubberBand(m_pressPoint, p);
    // Where the band was and where it is.
    m_view.updateOutlinedRect(before | m_creationRect);
}

void LMCanvasEditTool::dragPickedWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, const QPointF &p,
                                           Qt::KeyboardModifiers modifiers)
{
    const qint64 index = picked();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(index);
    // Other code may have changed the pick since the press: then nothing changes.
    if (!entry || entry != m_pressedWatermark.lock() || m_action == MouseActionNone)
        return;
    showCursor(m_view, LMCanvasCursors::pressCursorOfShape(m_action));
    const QRectF current = m_view.watermarkInViewRect(index);
    const double degree = entry->photoRotDegree();
    // A picture (a watermark without text) keeps its proportions at the corners unless
    // Shift frees them.
    const bool keepsAspect = !entry->hasProperty(LMWatermarkProperty::Text) && !(modifiers & Qt::ShiftModifier);
    const LMMouseEditGeometry::Press press{m_action, m_pressPoint, m_pressedRect, keepsAspect};
    const std::optional<LMMouseEditGeometry::Result> result
        = LMMouseEditGeometry::drag(press, current, degree, p, m_view.drawImageRectOfImageScale(*photo));
    LMPhotoDocument *target = document();
    if (!result || !target)
        return;
    const quint64 gesture = m_gesture;
    pushGesture(gestureText(m_action), gesture, photo, [&](LMGestureCommand &step) {
        if (result->degree && *result->degree != degree)
            step.addStep(new LMSetWatermarkValueCommand(*target, photo, index, LMSetWatermarkValueCommand::Property::Angle,
                                                        *result->degree, gesture));
        if (result->rect != current)
            step.addStep(rectStep(photo, index, result->rect, gesture));
    });
    m_view.update();
}

// Release ----------------------------------------------------------------------------------

bool LMCanvasEditTool::mouseUp(const QMouseEvent &event)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhotoOrArrow();
    if (!photo)
        return false;
    const QPointF p = m_view.viewPointOf(event.position());
    if (m_creatingText)
        createTextWatermark(photo, LMMouseEditGeometry::rubberBand(m_pressPoint, p));
    else
        chooseReleaseCursor(p);
    return true;
}

bool LMCanvasEditTool::createTextInMiddle()
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData();
    const QRectF photoRect = photo ? m_view.drawImageRectOfImageScale(*photo) : QRectF();
    if (!photo || !document() || !LMCanvasGeometry::hasDrawableArea(photo->photoSize(), photo->imageScaleValue())
        || photoRect.isEmpty())
        return false;
    endTypingInPlace();
    endArrowRun();
    // The part of the photo in view; all of it when the canvas is not on screen.
    const QRectF shown = m_view.viewToWidgetTransform().mapRect(QRectF(m_view.visibleRegion().boundingRect()));
    const QRectF seen = shown.intersected(photoRect).isEmpty() ? photoRect : shown.intersected(photoRect);
    // A third of it wide, one line of the editor's text high.
    const double scaleX = photoRect.width() / photo->photoSize().width();
    const double lineHeight = 1.2 * LMTextEditorGeometry::defaultFontSize(scaleX) * scaleX;
    const QSizeF size(seen.width() / 3.0, std::min(lineHeight, seen.height()));
    const QRectF r(seen.center() - QPointF(size.width(), size.height()) / 2.0, size);
    m_lastPressedIndex = -2;
    createTextWatermark(photo, r);
    return m_typing.editor() != nullptr;
}

void LMCanvasEditTool::createTextWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, const QRectF &r)
{
    LMPhotoDocument *target = document();
    m_creatingText = false;
    if (!target) {
        m_view.update();
        return;
    }
    const qint64 index = photo->arrWaterObj().size();
    // Picked before it goes in, so that the change loads its values into the panel.
    pick(index);
    pushGesture(tr("New Text"), newGestureNumber(), photo, [&](LMGestureCommand &step) {
        step.addStep(new LMInsertWatermarkCommand(*target, photo, index, std::make_shared<LMTextWatermarkItem>()));
        step.addStep(rectStep(photo, index, r, 0));
    });
    if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
        delegate->setParaCtrlStatus(kNeedsSavingCommand);
    m_creationRect = r;
    m_view.update();
    m_typing.open(r);
}

void LMCanvasEditTool::chooseReleaseCursor(const QPointF &p)
{
    LMCanvasCursors::ReleaseState state;
    state.textTabShown = m_view.isTextTabShown();
    const LMImageItemList *photos = m_view.imgDataArray();
    state.photoListEmpty = !photos || photos->isEmpty();
    state.hitIndex = m_view.indexOfPointInWaterRect(p);
    state.selectedIndex = picked();
    if (picked() >= 0)
        state.shapeOfSelected = LMWatermarkHitTest::mouseActionAt(m_view.hitTarget(picked()), p);
    showCursor(m_view, LMCanvasCursors::releaseCursor(state));
}

// Hover ------------------------------------------------------------------------------------

bool LMCanvasEditTool::mouseMoved(const QMouseEvent &event)
{
    if (!shownPhotoOrArrow())
        return false;
    const QPointF point = m_view.viewPointOf(event.position());
    const qint64 hoveredBefore = m_hoveredIndex;
    m_hoveredIndex = m_view.indexOfPointInWaterRect(point);

    LMCanvasCursors::HoverState state;
    state.textTabShown = m_view.isTextTabShown();
    const LMImageItemList *photos = m_view.imgDataArray();
    state.photoListEmpty = !photos || photos->isEmpty();
    state.hoveredIndex = m_hoveredIndex;
    state.selectedIndex = picked();
    state.editingInPlace = m_view.noShowTextWaterIndex() >= 0;
    if (state.hoveredIndex >= 0 && state.hoveredIndex == state.selectedIndex && !state.editingInPlace)
        state.shapeOfSelected = LMWatermarkHitTest::mouseActionAt(m_view.hitTarget(picked()), point);

    const LMCanvasCursors::Reaction reaction = LMCanvasCursors::hoverReaction(state);
    if (reaction.cursor)
        m_view.setCursor(LMCanvasCursors::cursor(*reaction.cursor));
    // Only the hover frame changes: where it was and where it is now.
    if (reaction.redraw)
        m_view.updateWaterFrames(hoveredBefore, m_hoveredIndex);
    return true;
}

void LMCanvasEditTool::pointerLeft()
{
    m_view.setCursor(Qt::ArrowCursor);
}

// Keys -------------------------------------------------------------------------------------

// Delete and Backspace (a keyboard may have either for erasing backwards) remove the
// picked watermark, the arrow keys move it; no key goes on to the parent.
void LMCanvasEditTool::keyDown(QKeyEvent &event)
{
    event.accept();
    if (arrowStep(event)) {
        moveByArrow(event);
        return;
    }
    endArrowRun();
    if (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace)
        deletePicked();
}

void LMCanvasEditTool::keyUp(const QKeyEvent &event)
{
    if (!isArrowKey(event.key()) || event.isAutoRepeat())
        return;
    m_arrowHeld = false;
    m_sinceArrowRelease.start();
}

void LMCanvasEditTool::endArrowRun()
{
    m_arrowGesture = 0;
    m_arrowMoved.reset();
    m_arrowHeld = false;
}

void LMCanvasEditTool::moveByArrow(const QKeyEvent &event)
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData();
    const qint64 index = picked();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(index);
    const std::optional<QPointF> step = arrowStep(event);
    if (!photo || !entry || !step || !document()) {
        endArrowRun();
        return;
    }
    const bool sameRun = m_arrowGesture != 0 && m_arrowMoved.lock() == entry
        && (m_arrowHeld || (m_sinceArrowRelease.isValid() && m_sinceArrowRelease.elapsed() < kArrowRunPauseMs));
    if (!sameRun) {
        m_arrowGesture = newGestureNumber();
        m_arrowMoved = entry;
    }
    m_arrowHeld = true;
    const QRectF current = m_view.watermarkInViewRect(index);
    const QRectF moved
        = LMMouseEditGeometry::keepOnPhoto(current.translated(*step), m_view.drawImageRectOfImageScale(*photo));
    const quint64 gesture = m_arrowGesture;
    pushGesture(tr("Move"), gesture, photo, [&](LMGestureCommand &part) {
        if (moved != current)
            part.addStep(rectStep(photo, index, moved, gesture));
    });
    m_view.update();
}

void LMCanvasEditTool::deletePicked()
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData();
    const qint64 index = picked();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(index);
    LMPhotoDocument *target = document();
    if (!photo || !entry || !target)
        return;
    QString command;
    if (entry->hasProperty(LMWatermarkProperty::Text))
        command = kTextRemovedCommand;
    else if (entry->hasProperty(LMWatermarkProperty::Transparency))
        command = kImageRemovedCommand;
    if (m_hoveredIndex == index)
        m_hoveredIndex = -1;
    // Nothing is picked by the time the document reports the removal.
    pick(-1);
    pushGesture(tr("Delete"), 0, photo, [&](LMGestureCommand &step) {
        step.addStep(new LMRemoveWatermarkCommand(*target, photo, index));
    });
    m_view.update();
    if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
        delegate->setParaCtrlStatus(command);
}

// Typing -----------------------------------------------------------------------------------

void LMCanvasEditTool::escapeEditing()
{
    const std::weak_ptr<LMWatermarkBaseItem> typed = m_view.objectInWaterArrAtIndex(picked());
    endTypingInPlace();
    m_pressedWatermark.reset();
    m_action = MouseActionNone;
    // A text that kept its text stays picked, as after a press on it.
    const LMWatermarkList *list = m_view.arrWaterObj();
    const std::shared_ptr<LMWatermarkBaseItem> kept = typed.lock();
    const qint64 index = list && kept ? list->indexOf(kept) : -1;
    pick(index);
    m_lastPressedIndex = index;
    if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
        delegate->refreshWaterParaPanel(index);
    m_view.update();
}

// Gestures ---------------------------------------------------------------------------------

quint64 LMCanvasEditTool::newGestureNumber()
{
    static quint64 last = 0;
    return ++last;
}

QString LMCanvasEditTool::gestureText(qint32 action) const
{
    switch (action) {
    case MouseActionRotate:
        return tr("Rotate");
    case MouseActionMove:
        return tr("Move");
    default:
        return tr("Resize");
    }
}

void LMCanvasEditTool::pushGesture(const QString &text, quint64 gesture,
                                   const std::shared_ptr<LMImageItemDataItem> &photo,
                                   const std::function<void(LMGestureCommand &)> &build)
{
    LMPhotoDocument *target = document();
    if (!target)
        return;
    const QPointer<LMCanvasEditTool> tool(this);
    auto command = std::make_unique<LMGestureCommand>(text, gesture, photo, [tool](const auto &replayed) {
        if (tool)
            tool->prepareGestureReplay(replayed);
    });
    build(*command);
    if (!command->isEmpty())
        target->undoStack()->push(command.release());
}

QUndoCommand *LMCanvasEditTool::rectStep(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                                         const QRectF &viewRect, quint64 gesture) const
{
    LMPhotoDocument *target = document();
    const std::optional<QRectF> photoRect
        = LMCanvasGeometry::viewToPhoto(viewRect, m_view.drawImageRectOfImageScale(*photo), photo->photoSize());
    if (!target || !photoRect || !LMCanvasGeometry::isFinite(*photoRect))
        return nullptr;
    return new LMSetWatermarkValueCommand(*target, photo, index, LMSetWatermarkValueCommand::Property::Rect,
                                          *photoRect, gesture);
}

void LMCanvasEditTool::prepareGestureReplay(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    endArrowRun();
    // Nothing may be pushed while the stack replays: the text typed so far stays as it is.
    m_typing.stop(false);
    m_creatingText = false;
    if (LMEditingContext *editing = context(); editing && photo && photo != m_view.imageItemData())
        editing->setShownPhoto(photo);
    pick(-1);
    m_hoveredIndex = -1;
    m_lastPressedIndex = -2;
    m_action = MouseActionNone;
    m_pressedWatermark.reset();
    if (LMWaterEffectViewDelegate *delegate = m_view.delegate())
        delegate->refreshWaterParaPanel(-1);
    m_view.update();
}
