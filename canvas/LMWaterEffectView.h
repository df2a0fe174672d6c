#pragma once

#include "LMImageItemDataItem.h"
#include "LMWaterEffectViewDelegate.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QWidget>

class QGraphicsView;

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

    // Delegate accessors (nullptr without an answer).
    LMImageItemList *imgDataArray() const;
    std::shared_ptr<LMImageItemDataItem> imageItemData() const;
    LMWatermarkList *arrWaterObj() const;
    std::shared_ptr<LMWatermarkBaseItem> objectInWaterArrAtIndex(qint64 index) const;

    qint64 editingWaterIndex() const { return m_editingWaterIndex; }
    void setEditingWaterIndex(qint64 index) { m_editingWaterIndex = index; }
    // The in-place text editor while one is open, else nullptr.
    QGraphicsView *textView() const { return m_textView; }
    void setTextView(QGraphicsView *view) { m_textView = view; }
    const QImage &cacheShowImage() const { return m_cacheShowImage; }
    void setCacheShowImage(const QImage &image);

    // LMImageItemDataItemDelegate
    qint64 noShowTextWaterIndex() const override { return m_noShowTextWaterIndex; }

    // Geometry (view space).
    QRectF drawImageRect(const QSizeF &photoSize) const;
    void setAdaptViewFrameImageSacle(LMImageItemDataItem &item) const;
    void setAdaptViewImageSacleAndDrawImageRectOfPhoto(LMImageItemDataItem &item) const;
    QRectF drawImageRectOfImageScale(const LMImageItemDataItem &item) const;
    void setViewFrame();
    void setAllWatermarkOfSinglePhoto(LMImageItemDataItem &item);
    void setAllWatermarkOfAllPhoto();
    QRectF watermarkInViewRect(qint64 index) const;
    void setWatermarkInPhotoRect(const QRectF &viewRect);
    void initWaterRectInViewAndPhoto(const QSizeF &naturalSize, const QRectF &photoDrawRect);
    static QTransform rotateTranform(const QRectF &rect, double degree);
    static QRectF waterRectWithPoint(const QPointF &a, const QPointF &b);
    static double distanceBetween(const QPointF &a, const QPointF &b);
    static double calculateAngleByCosineLaw(const QPointF &start, const QPointF &centre, const QPointF &end);
    static double distanceBetweenAndLineFrom(const QPointF &p, const QPointF &a, const QPointF &b);

    // Ends in-place text editing, if any, and clears the selection.
    void stopEditing();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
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
    LMWaterEffectViewDelegate *m_idDelegate = nullptr;
};
