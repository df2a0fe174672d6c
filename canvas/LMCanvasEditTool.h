#pragma once

#include "LMImageItemDataItem.h"
#include "LMInPlaceTyping.h"
#include "LMMouseAction.h"
#include "LMWatermarkHitTest.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>

class LMEditingContext;
class LMGestureCommand;
class LMPhotoDocument;
class LMWaterEffectView;
class QKeyEvent;
class QMouseEvent;
class QUndoCommand;

// What the user does on the canvas with the mouse and the keys: the press picks the
// watermark under the pointer and raises it, the drag moves, resizes or rotates it or draws
// a rubber band, the release creates a text watermark and opens the editor, the pointer's
// movement follows the hover, Delete removes the pick. It owns the state of the gesture
// under way, commits each gesture through the document's commands as one undo step, and
// keeps the pick in the editing context. The view paints from its state.
class LMCanvasEditTool : public QObject
{
    Q_OBJECT

public:
    explicit LMCanvasEditTool(LMWaterEffectView &view);
    ~LMCanvasEditTool() override;

    // No hover, no creation drag, no press remembered.
    void reset();

    // Events in the canvas's own coordinates; false when the canvas is to hand it on
    // (no photo shown).
    bool mouseDown(const QMouseEvent &event, int clickCount);
    bool mouseDragged(const QMouseEvent &event);
    bool mouseUp(const QMouseEvent &event);
    bool mouseMoved(const QMouseEvent &event);
    void pointerLeft();
    // Delete and Backspace remove the pick, the arrow keys move it, Escape ends it; every key
    // is used up.
    void keyDown(QKeyEvent &event);
    void keyUp(const QKeyEvent &event);
    // A new text watermark in the middle of the part of the shown photo in view, picked, its
    // editor open for typing: what a drag on the photo makes, without the mouse. False when
    // no photo is shown or it has no drawable area.
    bool createTextInMiddle();

    // Arrow presses join one undo step while the same watermark stays picked, an arrow key
    // is held or was let go less than this long before, and no other key or press came.
    static constexpr int kArrowRunPauseMs = 1000;

    // The watermark under the pointer, -1 for none. Setting it repaints only the frames
    // where it was and where it is.
    qint64 hoveredIndex() const { return m_hoveredIndex; }
    void setHoveredIndex(qint64 index);
    // A rubber band for a new text is being drawn, and where it is (view space).
    bool isCreatingText() const { return m_creatingText; }
    void setCreatingText(bool creating) { m_creatingText = creating; }
    QRectF creationRect() const { return m_creationRect; }
    void setCreationRect(const QRectF &rect) { m_creationRect = rect; }

    LMInPlaceTyping &typing() { return m_typing; }
    const LMInPlaceTyping &typing() const { return m_typing; }
    // Ends typing in place as every press does before it picks: a text left empty goes,
    // nothing stays picked.
    void endTypingInPlace();
    // Closes the editor, if any; the pick ends.
    void stopEditing();

    // Pushes the gesture that build fills, as one step; nothing when it stays empty.
    void pushGesture(const QString &text, quint64 gesture, const std::shared_ptr<LMImageItemDataItem> &photo,
                     const std::function<void(LMGestureCommand &)> &build);
    // A rectangle part in view space; none when the photo has no drawable area.
    QUndoCommand *rectStep(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, const QRectF &viewRect,
                           quint64 gesture) const;
    static quint64 newGestureNumber();

private:
    LMEditingContext *context() const;
    LMPhotoDocument *document() const;
    qint64 picked() const;
    void pick(qint64 index);
    // The shown photo; without one the arrow shows.
    std::shared_ptr<LMImageItemDataItem> shownPhotoOrArrow();
    void removeEmptyPickedText(const std::shared_ptr<LMImageItemDataItem> &photo);
    void raisePickedWatermark(const std::shared_ptr<LMImageItemDataItem> &photo);
    void choosePressAction(const LMWatermarkHitTest::Target &target);
    void dragRubberBand(const QPointF &p);
    void dragPickedWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, const QPointF &p,
                             Qt::KeyboardModifiers modifiers);
    void createTextWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, const QRectF &r);
    // Moves the picked watermark by an arrow key's step: one view point, ten with Shift.
    void moveByArrow(const QKeyEvent &event);
    void deletePicked();
    void endArrowRun();
    void chooseReleaseCursor(const QPointF &p);
    // Escape in the editor: typing ends as with a press on the photo away from any watermark,
    // except that a text which kept its text stays picked, for the arrow keys and Delete.
    void escapeEditing();
    QString gestureText(qint32 action) const;
    // Before a gesture is undone or redone: its photo is shown, nothing is picked.
    void prepareGestureReplay(const std::shared_ptr<LMImageItemDataItem> &photo);

    LMWaterEffectView &m_view;
    LMInPlaceTyping m_typing;
    // The press that began the gesture under way.
    QPointF m_pressPoint;
    QRectF m_pressedRect;
    qint64 m_lastPressedIndex = -2;
    qint32 m_action = 0;
    quint64 m_gesture = 0;
    std::weak_ptr<LMWatermarkBaseItem> m_pressedWatermark;
    qint64 m_hoveredIndex = -1;
    bool m_creatingText = false;
    QRectF m_creationRect;
    // The run of arrow presses under way.
    quint64 m_arrowGesture = 0;
    std::weak_ptr<LMWatermarkBaseItem> m_arrowMoved;
    bool m_arrowHeld = false;
    QElapsedTimer m_sinceArrowRelease;
};
