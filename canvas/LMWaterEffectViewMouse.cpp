// The canvas's mouse editing: the press picks and raises, the drag moves, resizes,
// rotates or draws a rubber band, the release creates a text watermark. Each gesture is
// one undo step.
#include "LMWaterEffectView.h"

#include "LMCanvasCursors.h"
#include "LMCanvasGeometry.h"
#include "LMGestureCommand.h"
#include "LMInsertWatermarkCommand.h"
#include "LMMouseEditGeometry.h"
#include "LMPhotoDocument.h"
#include "LMRaiseWatermarkCommand.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextWatermarkItem.h"

#include <QMouseEvent>

namespace {

const QString kTextParametersOffCommand = QStringLiteral("textwatermarkParaCtrDisable");
const QString kNeedsSavingCommand = QStringLiteral("isNeedSaveYES");

// An empty kind leaves the cursor as it is.
void showCursor(QWidget &widget, std::optional<LMCanvasCursors::Kind> kind)
{
    if (kind)
        widget.setCursor(LMCanvasCursors::cursor(*kind));
}

} // namespace

// Gives the shown photo to the press, drag and release handlers. Without one, handOn calls the
// QWidget handler, which by default ignores the event so that it reaches the parent widget; the
// caller then has to return.
std::shared_ptr<LMImageItemDataItem> LMWaterEffectView::shownPhotoOrHandOn(const std::function<void()> &handOn)
{
    std::shared_ptr<LMImageItemDataItem> item = imageItemData();
    if (!item) {
        setCursor(Qt::ArrowCursor);
        handOn();
    }
    return item;
}

// The transform is its own inverse, so the one used for painting also brings events into view
// space: in a widget 600 high, an event at y 150 gives y 450.
QPointF LMWaterEffectView::viewPointOf(const QMouseEvent *event) const
{
    return viewToWidgetTransform().map(event->position());
}

void LMWaterEffectView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 1);
    else
        QWidget::mousePressEvent(event);
}

// Qt sends press, release, double click, release, so the first click has already gone through
// mouseDown with a count of 1 and picked the watermark.
void LMWaterEffectView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDown(event, 2);
    else
        QWidget::mouseDoubleClickEvent(event);
}

void LMWaterEffectView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUp(event);
    else
        QWidget::mouseReleaseEvent(event);
}

void LMWaterEffectView::mouseDown(QMouseEvent *event, int clickCount)
{
    const std::shared_ptr<LMImageItemDataItem> item
        = shownPhotoOrHandOn([&] { QWidget::mousePressEvent(event); });
    if (!item)
        return;
    // Comes before the hit test, since it works on the old selection and may remove an entry. If
    // an empty text at index 1 goes, the entry at 2 becomes 1, and an index found earlier would be
    // off by one.
    endTypingInPlace(item);
    // Shared by the raise and by every drag step that follows this press, which makes them one
    // undo step.
    m_gesture = newGestureNumber();
    m_mouseDownPoint = viewPointOf(event);
    m_editingWaterIndex = indexOfPointInWaterRect(m_mouseDownPoint);
    // The watermark itself is remembered besides its index, so that a drag can tell when the index
    // has come to mean another entry.
    m_pressedWatermark = objectInWaterArrAtIndex(m_editingWaterIndex);
    if (m_idDelegate)
        m_idDelegate->refreshWaterParaPanel(m_editingWaterIndex);

    if (clickCount >= 2 && dynamic_cast<LMTextWatermarkItem *>(objectInWaterArrAtIndex(m_editingWaterIndex).get())) {
        m_noShowTextWaterIndex = m_editingWaterIndex;
        openEditor(watermarkInViewRect(m_editingWaterIndex));
        update();
        if (m_idDelegate)
            m_idDelegate->setParaCtrlStatus(kTextParametersOffCommand);
    }

    // With nothing picked, MouseActionNone is what lets mouseDragged start a rubber band.
    if (m_editingWaterIndex < 0) {
        m_mouseAction = MouseActionNone;
        update();
    } else {
        m_mouseMoveWaterIndex = -1;
        // The rectangle at the press stays fixed for the whole drag and is handed to the drag
        // geometry along with the press point.
        m_waterAtMouseDownRect = watermarkInViewRect(m_editingWaterIndex);
        // Pressing the same watermark again skips the raise. Any index differs from a negative old
        // one, so the first pick after a cleared selection gets raised.
        if (m_editingWaterIndex != m_oldEditedWaterIndex)
            raiseSelectedWatermark(item);
        // Runs after the raise and reads m_editingWaterIndex anew, because the raise may have
        // moved the watermark to the end of the list.
        mouseActionStatusWithAffineTransform(hitTarget(m_editingWaterIndex));
    }
    m_oldEditedWaterIndex = m_editingWaterIndex;
}

void LMWaterEffectView::endTypingInPlace(const std::shared_ptr<LMImageItemDataItem> &item)
{
    // Must precede stopEditing, which clears both the selection and the session this call relies
    // on.
    removeEmptySelectedText(item);
    m_noShowTextWaterIndex = -1;
    if (m_textView) {
        stopEditing();
        update();
    }
}

// A text watermark left without text is taken out when the next press comes; erased
// while typed in place, the erasure and the removal are one step.
void LMWaterEffectView::removeEmptySelectedText(const std::shared_ptr<LMImageItemDataItem> &item)
{
    const auto *text = dynamic_cast<const LMTextWatermarkItem *>(objectInWaterArrAtIndex(m_editingWaterIndex).get());
    if (!text || !text->textStorage()->isEmpty())
        return;
    // Deselected before the push, so that whoever hears of the change finds no index pointing at
    // the removed entry.
    const qint64 index = std::exchange(m_editingWaterIndex, -1);
    // newGestureNumber starts at 1, so 0 stands for a removal that belongs to no typing session.
    quint64 gesture = 0;
    if (m_typing && m_typing->index == index && m_typing->photo.lock() == item) {
        // The erasure is committed first and the removal then takes the same number. If "Hi" was
        // erased in session 7, both the text step and the removal carry 7, and undoing brings back
        // the watermark with "Hi".
        commitTyping();
        gesture = m_typing->gesture;
    }
    LMPhotoDocument *document = photoDocument();
    if (!document)
        return;
    pushGesture(tr("Delete"), gesture, item, [&](LMGestureCommand &step) {
        step.addStep(new LMRemoveWatermarkCommand(*document, item, index));
    });
}

// The picked watermark goes to the end of the list, drawn over all others from now on;
// the canvas is repainted for the new pick.
void LMWaterEffectView::raiseSelectedWatermark(const std::shared_ptr<LMImageItemDataItem> &item)
{
    LMPhotoDocument *document = photoDocument();
    // With four entries and number 1 picked, from is 1 and last is 3; the entries at 2 and 3 move
    // down to 1 and 2.
    const qint64 last = item->arrWaterObj().size() - 1;
    const qint64 from = m_editingWaterIndex;
    // Stands before the early return because the pick has changed even when the watermark is
    // already the last one.
    update();
    if (!document || from == last)
        return;
    // Picked at its new place before the document reports the move.
    m_editingWaterIndex = last;
    if (m_noShowTextWaterIndex == from)
        m_noShowTextWaterIndex = last;
    if (m_typing && m_typing->index == from)
        m_typing->index = last;
    // Named after what the press goes on to do; the drag that follows joins the step.
    const qint32 action = LMWatermarkHitTest::mouseActionAt(hitTarget(from), m_mouseDownPoint);
    // QUndoStack::push runs the command at once, so the list is reordered only here. Up to this
    // point from still names the picked watermark, which is why the hit target above is taken with
    // from.
    pushGesture(gestureText(action), m_gesture, item, [&](LMGestureCommand &step) {
        step.addStep(new LMRaiseWatermarkCommand(*document, item, from, last));
    });
}

void LMWaterEffectView::mouseActionStatusWithAffineTransform(const LMWatermarkHitTest::Target &target)
{
    const LMMouseAction action = LMWatermarkHitTest::mouseActionAt(target, m_mouseDownPoint);
    if (action == MouseActionNone)
        return;
    m_mouseAction = action;
    showCursor(*this, LMCanvasCursors::pressCursorOfShape(action));
}

void LMWaterEffectView::mouseDragged(QMouseEvent *event)
{
    const std::shared_ptr<LMImageItemDataItem> item
        = shownPhotoOrHandOn([&] { QWidget::mouseMoveEvent(event); });
    if (!item)
        return;
    const QPointF p = viewPointOf(event);
    // With no watermark picked the drag can only be a rubber band, and only while the text tab is
    // shown.
    if (m_editingWaterIndex < 0) {
        // Only a press on empty canvas starts a rubber band.
        if (m_mouseAction == MouseActionNone && isTextTabShown())
            dragRubberBand(p);
        return;
    }
    dragSelectedWatermark(item, p);
}

void LMWaterEffectView::dragRubberBand(const QPointF &p)
{
    setCursor(Qt::CrossCursor);
    // A band's first movement has no earlier outline; uniting a null rectangle with the new one
    // gives just the new one.
    const QRectF before = m_isTextWaterNeedCreate ? m_textWaterDragCreateRect : QRectF();
    m_isTextWaterNeedCreate = true;
    m_textWaterDragCreateRect = LMMouseEditGeometry::rubberBand(m_mouseDownPoint, p);
    // The band's outline, 2 wide, where it was and where it is.
    const QRect area = viewToWidgetTransform().mapRect(before | m_textWaterDragCreateRect).toAlignedRect();
    // The margin covers the outline, which reaches beyond the rectangle. A band from x 10.4 to
    // 50.2 is aligned to 10 to 51 and repainted from 7 to 54.
    update(area.adjusted(-3, -3, 3, 3));
}

// Turns one mouse movement into a step on the document. The watermark is not changed here
// directly, so undo knows of every change.
void LMWaterEffectView::dragSelectedWatermark(const std::shared_ptr<LMImageItemDataItem> &item, const QPointF &p)
{
    const std::shared_ptr<LMWatermarkBaseItem> entry = objectInWaterArrAtIndex(m_editingWaterIndex);
    // Other code may have changed the selection since the press: then nothing changes.
    if (!entry || entry != m_pressedWatermark.lock() || m_mouseAction == MouseActionNone)
        return;
    showCursor(*this, LMCanvasCursors::pressCursorOfShape(m_mouseAction));
    const QRectF current = watermarkInViewRect(m_editingWaterIndex);
    const double degree = entry->photoRotDegree();
    const LMMouseEditGeometry::Press press{m_mouseAction, m_mouseDownPoint, m_waterAtMouseDownRect};
    const std::optional<LMMouseEditGeometry::Result> result
        = LMMouseEditGeometry::drag(press, current, degree, p, drawImageRectOfImageScale(*item));
    LMPhotoDocument *document = photoDocument();
    if (!result || !document)
        return;
    const qint64 index = m_editingWaterIndex;
    const quint64 gesture = m_gesture;
    // Each movement pushes its own command under the press's gesture number, and so joins those
    // before it.
    pushGesture(gestureText(m_mouseAction), gesture, item, [&](LMGestureCommand &step) {
        // Only values that differ get a step. Turning from 0 to 15 degrees with an equal rectangle
        // adds the angle alone; when neither differs the command stays empty and pushGesture
        // discards it.
        if (result->degree && *result->degree != degree)
            step.addStep(new LMSetWatermarkValueCommand(*document, item, index,
                                                        LMSetWatermarkValueCommand::Property::Angle,
                                                        *result->degree, gesture));
        if (result->rect != current)
            step.addStep(rectStep(item, index, result->rect, gesture));
    });
    update();
}

void LMWaterEffectView::mouseUp(QMouseEvent *event)
{
    const std::shared_ptr<LMImageItemDataItem> item
        = shownPhotoOrHandOn([&] { QWidget::mouseReleaseEvent(event); });
    if (!item)
        return;
    const QPointF p = viewPointOf(event);
    // The flag is set by dragRubberBand, so a plain click on empty canvas creates nothing.
    if (m_isTextWaterNeedCreate)
        createTextWatermark(item, p);
    else
        chooseReleaseCursor(p);
}

void LMWaterEffectView::createTextWatermark(const std::shared_ptr<LMImageItemDataItem> &item, const QPointF &p)
{
    const QRectF r = LMMouseEditGeometry::rubberBand(m_mouseDownPoint, p);
    LMPhotoDocument *document = photoDocument();
    // Cleared before the document is looked up, so the band ends with this release even when
    // nothing can be created.
    m_isTextWaterNeedCreate = false;
    if (!document) {
        update();
        return;
    }
    // The new watermark goes to the end of the list: with three entries its index is 3. It is
    // picked before the push, so listeners already see the right selection.
    const qint64 index = item->arrWaterObj().size();
    m_editingWaterIndex = index;
    pushGesture(tr("New Text"), newGestureNumber(), item, [&](LMGestureCommand &step) {
        // The insertion has to come first, as the rectangle step addresses the index that only
        // then holds the new watermark.
        step.addStep(new LMInsertWatermarkCommand(*document, item, index, std::make_shared<LMTextWatermarkItem>()));
        step.addStep(rectStep(item, index, r, 0));
    });
    if (m_idDelegate)
        m_idDelegate->setParaCtrlStatus(kNeedsSavingCommand);
    m_noShowTextWaterIndex = index;
    // Kept after the creation because the editor's frame changes are worked out against this
    // rectangle while the text is typed.
    m_textWaterDragCreateRect = r;
    update();
    // Comes after the push, since the editor looks up the watermark at m_editingWaterIndex. Its
    // session draws a gesture number of its own, so the typing is undone separately from the
    // creation.
    openEditor(r);
}

void LMWaterEffectView::chooseReleaseCursor(const QPointF &p)
{
    LMCanvasCursors::ReleaseState state;
    state.textTabShown = isTextTabShown();
    const LMImageItemList *photos = imgDataArray();
    state.photoListEmpty = !photos || photos->isEmpty();
    state.hitIndex = indexOfPointInWaterRect(p);
    state.selectedIndex = m_editingWaterIndex;
    // The shape under the pointer is asked for only with a watermark picked; otherwise the state
    // keeps its default.
    if (m_editingWaterIndex >= 0)
        state.shapeOfSelected = LMWatermarkHitTest::mouseActionAt(hitTarget(m_editingWaterIndex), p);
    showCursor(*this, LMCanvasCursors::releaseCursor(state));
}

// Gestures -----------------------------------------------------------------------------

LMPhotoDocument *LMWaterEffectView::photoDocument() const
{
    return m_idDelegate ? m_idDelegate->photoDocumentToWaterEffectView() : nullptr;
}

// The counter is shared by all canvases of the process, so two of them cannot give out the same
// number.
quint64 LMWaterEffectView::newGestureNumber()
{
    static quint64 last = 0;
    return ++last;
}

QString LMWaterEffectView::gestureText(qint32 action) const
{
    switch (action) {
    case MouseActionRotate:
        return tr("Rotate");
    case MouseActionMove:
        return tr("Move");
    // Takes in every action other than turning and moving.
    default:
        return tr("Resize");
    }
}

// Creates the command, lets build fill it and puts it on the document's stack. build runs before
// this returns and runs once, so callers may capture their locals by reference and move from them.
void LMWaterEffectView::pushGesture(const QString &text, quint64 gesture,
                                    const std::shared_ptr<LMImageItemDataItem> &photo,
                                    const std::function<void(LMGestureCommand &)> &build)
{
    LMPhotoDocument *document = photoDocument();
    if (!document)
        return;
    // The command stays on the document's stack and may outlive the canvas; the QPointer turns
    // null then and the callback does nothing.
    const QPointer<LMWaterEffectView> canvas(this);
    auto command = std::make_unique<LMGestureCommand>(text, gesture, photo, [canvas](const auto &replayed) {
        if (canvas)
            canvas->prepareGestureReplay(replayed);
    });
    build(*command);
    if (!command->isEmpty())
        document->undoStack()->push(command.release());
}

// Converts with the photo's present draw rectangle and stores the result in photo coordinates, so
// undoing at another zoom still restores the same place in the photo. photo must not be null.
QUndoCommand *LMWaterEffectView::rectStep(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                                          const QRectF &viewRect, quint64 gesture) const
{
    LMPhotoDocument *document = photoDocument();
    const std::optional<QRectF> photoRect
        = LMCanvasGeometry::viewToPhoto(viewRect, drawImageRectOfImageScale(*photo), photo->photoSize());
    // A conversion that fails or gives infinite or NaN values yields no step, which keeps such
    // numbers out of the document.
    if (!document || !photoRect || !LMCanvasGeometry::isFinite(*photoRect))
        return nullptr;
    return new LMSetWatermarkValueCommand(*document, photo, index, LMSetWatermarkValueCommand::Property::Rect,
                                          *photoRect, gesture);
}
