#pragma once

#include "LMCanvasEditTool.h"
#include "LMComposedDisplay.h"
#include "LMEditingContext.h"
#include "LMImageItemDataItem.h"
#include "LMWaterEffectViewDelegate.h"
#include "LMWatermarkHitTest.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class LMDisplayPhotoCache;
class LMPhotoDocument;
class QGraphicsTextItem;
class QGraphicsView;
class QPainter;

// What the canvas shows for a photo whose file cannot be decoded.
inline constexpr char kLMUnreadablePhotoText[] = "This photo cannot be read";

// The editing canvas: the document widget of a scroll area showing the shown photo with
// its watermarks at the photo's zoom, and the frames the editing needs. It paints and
// converts; its edit tool (editTool()) takes the mouse and the keys and changes the
// document. All geometry is in view space: points, origin at the widget's lower-left
// corner, y upward; it is flipped to Qt's y-down only for events and painting.
class LMWaterEffectView : public QWidget, public LMImageItemDataItemDelegate
{
    Q_OBJECT

public:
    explicit LMWaterEffectView(QWidget *parent = nullptr);
    ~LMWaterEffectView() override;

    // Set-up once the window is built.
    void awakeFromNib();
    // No watermark picked or hovered, no creation drag; the canvas becomes the delegate
    // of the photo now shown.
    void initVariables();

    // What is edited: the document, the shown photo, the pick and the text typed in
    // place. Not owned; without one the canvas shows no photo and changes nothing.
    void setEditingContext(LMEditingContext *context);
    LMEditingContext *editingContext() const { return m_context; }
    void setDelegate(LMWaterEffectViewDelegate *delegate) { m_idDelegate = delegate; }
    LMWaterEffectViewDelegate *delegate() const { return m_idDelegate; }

    // Where the shown photo's decode comes from; not owned. Without one only the
    // background is drawn under the frames.
    void setDisplayPhotoCache(LMDisplayPhotoCache *cache);

    // The press, drag, hover, typing and Delete key handling.
    LMCanvasEditTool &editTool() { return m_editTool; }
    const LMCanvasEditTool &editTool() const { return m_editTool; }

    // From the editing context (nullptr without one).
    LMPhotoDocument *photoDocument() const;
    const LMImageItemList *imgDataArray() const;
    std::shared_ptr<LMImageItemDataItem> imageItemData() const;
    const LMWatermarkList *arrWaterObj() const;
    std::shared_ptr<LMWatermarkBaseItem> objectInWaterArrAtIndex(qint64 index) const;
    // The picked watermark's index, -1 for none.
    qint64 pickedIndex() const;

    // The in-place text editor while one is open, else nullptr.
    QGraphicsView *textView() const;
    // The editor's text item, whose text cursor restyles the text being typed; nullptr
    // without an editor.
    QGraphicsTextItem *textEditingItem() const;
    // Ends in-place text editing, if any, and clears the pick.
    void stopEditing();

    // True when the last paint lacked the shown photo at its size: it is being decoded
    // off the UI thread and the canvas repaints once it is there.
    bool isPhotoPending() const { return m_photoPending; }
    // True when a paint found this photo unreadable: no size in its header, or a decode that
    // gave nothing.
    bool isPhotoUnreadable(const std::shared_ptr<LMImageItemDataItem> &item) const
    {
        return item && m_unreadablePhoto.lock() == item;
    }

    // LMImageItemDataItemDelegate: the text typed in place, which the composition leaves out.
    qint64 noShowTextWaterIndex() const override;

    // The visible area: the size of the scroll area's viewport; empty without one.
    QSizeF visibleSize() const;
    // View space (y up) to the widget's own y-down coordinates; its own inverse.
    QTransform viewToWidgetTransform() const;
    QPointF viewPointOf(const QPointF &widgetPoint) const;

    // Zooming about a point. The photo point under a point of the scroll area's viewport
    // (its centre when none is given), taken before the zoom changes; none without a shown
    // photo with a drawable area or a scroll area.
    struct ZoomAnchor {
        QPointF viewportPoint;
        QPointF photoPoint;
    };
    std::optional<ZoomAnchor> zoomAnchor(std::optional<QPointF> viewportPoint = std::nullopt) const;
    // After the zoom and the frame have changed: scrolls, as far as the scroll bars go, to
    // bring the anchor's photo point under its viewport point again.
    void scrollToZoomAnchor(const ZoomAnchor &anchor);

    // Geometry (view space).
    // The fit zoom for the visible area; the fit flag is not changed.
    void setAdaptViewFrameImageScale(LMImageItemDataItem &item) const;
    QRectF drawImageRectOfImageScale(const LMImageItemDataItem &item) const;
    void setViewFrame();
    // Ends typing in place and sets the photo's zoom anew from the rectangle it is drawn in.
    void setScaleFromPhotoRect(LMImageItemDataItem &item);
    // Every photo in fit mode gets the fit zoom for the current visible area.
    void refitPhotosInFitMode();
    QRectF watermarkInViewRect(qint64 index) const;
    // Moves the picked watermark to the view rectangle, one undo step.
    void setWatermarkInPhotoRect(const QRectF &viewRect);
    void initWaterRectInViewAndPhoto(const QSizeF &naturalSize, const QRectF &photoDrawRect);

    // Hit testing (view space): the topmost watermark of the shown photo whose body,
    // handles or knob contain the point, or -1.
    qint64 indexOfPointInWaterRect(const QPointF &point) const;
    LMWatermarkHitTest::Target hitTarget(qint64 index) const;
    // The shown tab is the text tab (a drag on empty canvas draws a new text).
    bool isTextTabShown() const;

    // The widget pixels that the frame of entry index (with knob and handles, turned with
    // the watermark) covers; empty when there is no such entry.
    QRect waterFrameArea(qint64 index) const;
    // Schedules a repaint of the frames of two entries, the one that had a frame and the
    // one that has it now: a change of hover or selection redraws no more.
    void updateWaterFrames(qint64 before, qint64 after);
    // Schedules a repaint of a view rectangle outlined by a hover-style frame.
    void updateOutlinedRect(const QRectF &viewRect);

    // Overlays, drawn in view space with the painter's current transformation.
    static void drawMouseMoveWaterFrame(QPainter &painter, const QRectF &rect);
    static void drawEditingWaterFrame(QPainter &painter, const QRectF &rect);
    // The mark on the frame of a text whose lines do not all fit: those below are cut.
    static void drawOverflowMark(QPainter &painter, const QRectF &rect);

signals:
    // The shown photo turned out unreadable when it was decoded, or readable again: the
    // controls that depend on it are to be set anew.
    void photoReadabilityChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Mouse and keys go to the edit tool.
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // File drops go to the controller.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Run whenever the canvas's size changes once it is set up: ends editing, refits
    // the photos in fit mode and tells the controller to re-evaluate its zoom buttons.
    void followOwnFrameChange();
    // Decodes the shown photo again on the next paint when its file changed on disk.
    void checkShownPhotoFile();
    void drawTipsPicture(QPainter &painter);
    // The photo with its watermarks as it is to be shown in target (widget space), or
    // nullptr while there is none; sets isPhotoPending().
    const QImage *shownComposition(const std::shared_ptr<LMImageItemDataItem> &item, const QRectF &target);
    // The background and the photo over it.
    void drawPhoto(QPainter &painter, const std::shared_ptr<LMImageItemDataItem> &item);
    void drawUnreadableNotice(QPainter &painter);
    void photoReady(const QString &path);
    // The frames, those of dirty (widget space) alone.
    void drawWatermarkOverlays(QPainter &painter, const LMImageItemDataItem &item, const QRegion &dirty);
    QRectF viewRectToWidget(const QRectF &viewRect) const;
    // Whether the entry is a text cut by its frame. The last few answers are kept by entry
    // and frame size until a text of the document changes.
    bool isCutText(const std::shared_ptr<LMWatermarkBaseItem> &entry) const;

    bool m_observesOwnFrame = false;
    // The shown photo, whose delegate this canvas is until another photo is shown.
    std::weak_ptr<LMImageItemDataItem> m_delegatingItem;
    bool m_photoPending = false;
    // The shown photo's file cannot be decoded: the canvas says so.
    bool m_photoUnreadable = false;
    std::weak_ptr<LMImageItemDataItem> m_unreadablePhoto;
    QPointer<LMEditingContext> m_context;
    LMWaterEffectViewDelegate *m_idDelegate = nullptr;
    QPointer<LMDisplayPhotoCache> m_displayPhotoCache;
    LMComposedDisplay m_composedDisplay;
    struct CutText {
        std::weak_ptr<LMWatermarkBaseItem> entry;
        QSizeF frame;
        bool cut = false;
    };
    QMetaObject::Connection m_documentChanges;
    mutable std::vector<CutText> m_cutTexts;
    LMCanvasEditTool m_editTool;
};
