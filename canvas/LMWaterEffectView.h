#pragma once

#include "LMComposedDisplay.h"
#include "LMImageItemDataItem.h"
#include "LMRichText.h"
#include "LMWaterEffectViewDelegate.h"
#include "LMWatermarkHitTest.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class LMDisplayPhotoCache;
class LMGestureCommand;
class LMPhotoDocument;
class LMTextEditingView;
class QGraphicsTextItem;
class QUndoCommand;
class QGraphicsView;

// What the canvas shows for a photo whose file cannot be decoded.
inline constexpr char kLMUnreadablePhotoText[] = "This photo cannot be read";
class QPainter;

// The editing canvas: the document widget of a scroll area showing the selected photo
// with its watermarks at the photo's zoom. All geometry is in view space: points, origin
// at the widget's lower-left corner, y upward; it is flipped to Qt's y-down only for
// events and painting.
class LMWaterEffectView : public QWidget, public LMImageItemDataItemDelegate
{
    Q_OBJECT

public:
    explicit LMWaterEffectView(QWidget *parent = nullptr);
    ~LMWaterEffectView() override;

    // Set-up once the window is built: the canvas's own awakeFromNib.
    void awakeFromNib();
    // No watermark picked or hovered, no creation drag; the canvas becomes the delegate
    // of the photo now selected.
    void initVariables();

    void setDelegate(LMWaterEffectViewDelegate *delegate) { m_idDelegate = delegate; }
    LMWaterEffectViewDelegate *delegate() const { return m_idDelegate; }

    // Where the shown photo's decode comes from; not owned. Without one only the plain
    // stand-in (cacheShowImage) is drawn.
    void setDisplayPhotoCache(LMDisplayPhotoCache *cache);
    LMDisplayPhotoCache *displayPhotoCache() const { return m_displayPhotoCache; }

    // Delegate accessors (nullptr without an answer).
    const LMImageItemList *imgDataArray() const;
    std::shared_ptr<LMImageItemDataItem> imageItemData() const;
    const LMWatermarkList *arrWaterObj() const;
    std::shared_ptr<LMWatermarkBaseItem> objectInWaterArrAtIndex(qint64 index) const;

    qint64 editingWaterIndex() const { return m_editingWaterIndex; }
    void setEditingWaterIndex(qint64 index) { m_editingWaterIndex = index; }
    // The in-place text editor while one is open, else nullptr.
    QGraphicsView *textView() const { return m_textView; }
    void setTextView(QGraphicsView *view) { m_textView = view; }
    // The editor's text item, whose text cursor restyles the text being typed; nullptr
    // without an editor.
    QGraphicsTextItem *textEditingItem() const;
    const QImage &cacheShowImage() const { return m_cacheShowImage; }
    void setCacheShowImage(const QImage &image);
    // True when the last paint lacked the shown photo at its size: it is being decoded
    // off the UI thread and the canvas repaints once it is there.
    bool isPhotoPending() const { return m_photoPending; }
    // True when a paint found this photo unreadable: no size in its header, or a decode that
    // gave nothing.
    bool isPhotoUnreadable(const std::shared_ptr<LMImageItemDataItem> &item) const
    {
        return item && m_unreadablePhoto.lock() == item;
    }

    // LMImageItemDataItemDelegate
    qint64 noShowTextWaterIndex() const override { return m_noShowTextWaterIndex; }

    // Editing state, set by the mouse and key handling (and by tests).
    void setNoShowTextWaterIndex(qint64 index) { m_noShowTextWaterIndex = index; }
    qint64 mouseMoveWaterIndex() const { return m_mouseMoveWaterIndex; }
    // Repaints only where the hover frame was and where it now is.
    void setMouseMoveWaterIndex(qint64 index);
    bool isTextWaterNeedCreate() const { return m_isTextWaterNeedCreate; }
    void setIsTextWaterNeedCreate(bool creating) { m_isTextWaterNeedCreate = creating; }
    QRectF textWaterDragCreateRect() const { return m_textWaterDragCreateRect; }
    void setTextWaterDragCreateRect(const QRectF &rect) { m_textWaterDragCreateRect = rect; }

    // The visible area: the size of the scroll area's viewport; empty without one.
    QSizeF visibleSize() const;
    // View space (y up) to the widget's own y-down coordinates; its own inverse.
    QTransform viewToWidgetTransform() const;

    // Geometry (view space).
    QRectF drawImageRect(const QSizeF &photoSize) const;
    void setAdaptViewFrameImageScale(LMImageItemDataItem &item) const;
    void setAdaptViewImageScaleAndDrawImageRectOfPhoto(LMImageItemDataItem &item) const;
    QRectF drawImageRectOfImageScale(const LMImageItemDataItem &item) const;
    void setViewFrame();
    void setAllWatermarkOfSinglePhoto(LMImageItemDataItem &item);
    void setAllWatermarkOfAllPhoto();
    QRectF watermarkInViewRect(qint64 index) const;
    void setWatermarkInPhotoRect(const QRectF &viewRect);
    void initWaterRectInViewAndPhoto(const QSizeF &naturalSize, const QRectF &photoDrawRect);
    static QTransform rotateTransform(const QRectF &rect, double degree);
    static QRectF waterRectWithPoint(const QPointF &a, const QPointF &b);
    static double distanceBetween(const QPointF &a, const QPointF &b);
    static double calculateAngleByCosineLaw(const QPointF &start, const QPointF &centre, const QPointF &end);
    static double distanceBetweenAndLineFrom(const QPointF &p, const QPointF &a, const QPointF &b);

    // Hit testing (view space): the topmost watermark of the shown photo whose body,
    // handles or knob contain the point, or -1.
    qint64 indexOfPointInWaterRect(const QPointF &point) const;

    // The in-place editor over the view rectangle r of the selected text watermark,
    // attached to its text; nullptr when the photo has no drawable area. Owned by the caller.
    LMTextEditingView *newEditingViewWithWaterRect(const QRectF &r);
    // Ends in-place text editing, if any, and clears the selection. The text typed
    // becomes one undo step.
    void stopEditing();
    // Puts what was typed in the open editor since it opened (or since the last call) on
    // the undo stack as its session's step: for code that changes the edited text with a
    // command of its own while the editor stays open, so that each undoes its own part.
    void commitTyping();
    // The watermark follows the editor's frame (view space) as the text grows or shrinks.
    void setNeedsDisplayForEditingViewFrameChangeNotification(const QRectF &frame);
    // Hands dropped paths to the controller.
    void dragDropViewFileList(const QStringList &paths);
    // Run whenever the canvas's size changes once it is set up: ends editing, refits
    // the photos in fit mode and tells the controller to re-evaluate its zoom buttons.
    void setNeedsDisplayForSelfViewFrameChangeNotification();

    // The widget pixels that the frame of entry index (with knob and handles, turned with
    // the watermark) covers; empty when there is no such entry.
    QRect waterFrameArea(qint64 index) const;
    // Schedules a repaint of the frames of two entries, the one that had a frame and the
    // one that has it now: a change of hover or selection redraws no more.
    void updateWaterFrames(qint64 before, qint64 after);

    // Overlays, drawn in view space with the painter's current transformation.
    static void drawMouseMoveWaterFrame(QPainter &painter, const QRectF &rect);
    static void drawEditingWaterFrame(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Hover and leaving (LMWaterEffectViewPointer.cpp): a movement without buttons
    // follows the pointer and sets the cursor; the document is not changed.
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Editing with the mouse (LMWaterEffectViewMouse.cpp).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The Delete key and file drops (LMWaterEffectViewKeys.cpp).
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Decodes the shown photo again on the next paint when its file changed on disk.
    void checkShownPhotoFile();
    void drawTipsPicture(QPainter &painter);
    // The photo with its watermarks as it is to be shown in target (widget space), or
    // nullptr while there is none; sets isPhotoPending().
    const QImage *shownComposition(const std::shared_ptr<LMImageItemDataItem> &item, const QRectF &target);
    // The background and the photo over it.
    void drawPhoto(QPainter &painter, const std::shared_ptr<LMImageItemDataItem> &item);
    void drawPlainStandIn(QPainter &painter, const QRectF &target);
    void drawUnreadableNotice(QPainter &painter);
    void photoReady(const QString &path);
    // The frames, those of dirty (widget space) alone.
    void drawWatermarkOverlays(QPainter &painter, const LMImageItemDataItem &item, const QRegion &dirty);
    QRectF viewRectToWidget(const QRectF &viewRect) const;
    LMWatermarkHitTest::Target hitTarget(qint64 index) const;
    bool isTextTabShown() const;
    // Pointer events count only while the canvas's window is the active one.
    bool tracksPointer() const;
    void mouseMoved(QMouseEvent *event);

    // Mouse editing.
    // The shown photo; without one the arrow shows and handOn passes the event on.
    std::shared_ptr<LMImageItemDataItem> shownPhotoOrHandOn(const std::function<void()> &handOn);
    QPointF viewPointOf(const QMouseEvent *event) const;
    void mouseDown(QMouseEvent *event, int clickCount);
    void mouseDragged(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);
    // Ends typing in place as every press does before it picks: a text left empty goes,
    // the text typed is one step, nothing stays picked.
    void endTypingInPlace(const std::shared_ptr<LMImageItemDataItem> &item);
    void removeEmptySelectedText(const std::shared_ptr<LMImageItemDataItem> &item);
    void raiseSelectedWatermark(const std::shared_ptr<LMImageItemDataItem> &item);
    void mouseActionStatusWithAffineTransform(const LMWatermarkHitTest::Target &target);
    void dragRubberBand(const QPointF &p);
    void dragSelectedWatermark(const std::shared_ptr<LMImageItemDataItem> &item, const QPointF &p);
    void createTextWatermark(const std::shared_ptr<LMImageItemDataItem> &item, const QPointF &p);
    void chooseReleaseCursor(const QPointF &p);

    // Undo: every edit is a part of a gesture command on the document's stack.
    LMPhotoDocument *photoDocument() const;
    static quint64 newGestureNumber();
    QString gestureText(qint32 action) const;
    // Pushes the gesture that build fills; nothing when it stays empty.
    void pushGesture(const QString &text, quint64 gesture, const std::shared_ptr<LMImageItemDataItem> &photo,
                     const std::function<void(LMGestureCommand &)> &build);
    // A rectangle step in view space; none when the photo has no drawable area.
    QUndoCommand *rectStep(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, const QRectF &viewRect,
                           quint64 gesture) const;
    // Before a gesture is undone or redone: its photo is shown, nothing is picked.
    void prepareGestureReplay(const std::shared_ptr<LMImageItemDataItem> &photo);

    // In-place editing.
    void openEditor(const QRectF &r);
    // Escape in the editor: editing ends as with a press on the photo away from any watermark.
    void escapeEditing();
    struct TypingSession {
        std::weak_ptr<LMImageItemDataItem> photo;
        std::weak_ptr<LMWatermarkBaseItem> watermark;
        qint64 index = -1;
        LMRichText before;
        quint64 gesture = 0;
    };

    bool m_observesOwnFrame = false;
    // The shown photo, whose delegate this canvas is until another photo is shown.
    std::weak_ptr<LMImageItemDataItem> m_delegatingItem;

    QPointF m_mouseDownPoint;
    QRectF m_waterAtMouseDownRect;
    QRectF m_textWaterDragCreateRect;
    qint64 m_editingWaterIndex = -1;
    qint64 m_oldEditedWaterIndex = -2;
    qint32 m_mouseAction = 0;
    qint64 m_mouseMoveWaterIndex = -1;
    QGraphicsView *m_textView = nullptr;
    bool m_isTextWaterNeedCreate = false;
    qint64 m_noShowTextWaterIndex = -1;
    QImage m_cacheShowImage;
    bool m_photoPending = false;
    // The shown photo's file cannot be decoded: the canvas says so.
    bool m_photoUnreadable = false;
    std::weak_ptr<LMImageItemDataItem> m_unreadablePhoto;
    LMWaterEffectViewDelegate *m_idDelegate = nullptr;
    QPointer<LMDisplayPhotoCache> m_displayPhotoCache;
    LMComposedDisplay m_composedDisplay;
    // The gesture the last press began and the watermark it picked.
    quint64 m_gesture = 0;
    std::weak_ptr<LMWatermarkBaseItem> m_pressedWatermark;
    std::optional<TypingSession> m_typing;
};
