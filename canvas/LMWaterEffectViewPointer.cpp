// The canvas's hit testing, hover and leaving.
#include "LMWaterEffectView.h"

#include "LMCanvasCursors.h"

#include <QMouseEvent>
#include <QTabWidget>

namespace {

const QString kTextTabName = QStringLiteral("textTab");

} // namespace

LMWatermarkHitTest::Target LMWaterEffectView::hitTarget(qint64 index) const
{
    const std::shared_ptr<LMWatermarkBaseItem> entry = objectInWaterArrAtIndex(index);
    return {watermarkInViewRect(index), entry ? entry->photoRotDegree() : 0.0};
}

qint64 LMWaterEffectView::indexOfPointInWaterRect(const QPointF &point) const
{
    const LMWatermarkList *list = arrWaterObj();
    if (!list)
        return -1;
    QList<LMWatermarkHitTest::Target> targets;
    targets.reserve(list->size());
    for (qint64 i = 0; i < list->size(); ++i)
        targets.append(hitTarget(i));
    return LMWatermarkHitTest::indexOfPointInWaterRect(targets, point);
}

bool LMWaterEffectView::isTextTabShown() const
{
    const QTabWidget *tabs = m_idDelegate ? m_idDelegate->tabView() : nullptr;
    return tabs && tabs->currentWidget() && tabs->currentWidget()->objectName() == kTextTabName;
}

bool LMWaterEffectView::tracksPointer() const
{
    return isActiveWindow();
}

void LMWaterEffectView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton && tracksPointer())
        mouseMoved(event);
    else if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
    else
        QWidget::mouseMoveEvent(event);
}

void LMWaterEffectView::mouseMoved(QMouseEvent *event)
{
    const std::shared_ptr<LMImageItemDataItem> item = imageItemData();
    if (!item) {
        setCursor(Qt::ArrowCursor);
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = viewToWidgetTransform().map(event->position());
    const qint64 hoveredBefore = m_mouseMoveWaterIndex;
    m_mouseMoveWaterIndex = indexOfPointInWaterRect(point);

    LMCanvasCursors::HoverState state;
    state.textTabShown = isTextTabShown();
    const LMImageItemList *photos = imgDataArray();
    state.photoListEmpty = !photos || photos->isEmpty();
    state.hoveredIndex = m_mouseMoveWaterIndex;
    state.selectedIndex = m_editingWaterIndex;
    state.editingInPlace = m_noShowTextWaterIndex >= 0;
    if (state.hoveredIndex >= 0 && state.hoveredIndex == state.selectedIndex && !state.editingInPlace)
        state.shapeOfSelected = LMWatermarkHitTest::mouseActionAt(hitTarget(m_editingWaterIndex), point);

    const LMCanvasCursors::Reaction reaction = LMCanvasCursors::hoverReaction(state);
    if (reaction.cursor)
        setCursor(LMCanvasCursors::cursor(*reaction.cursor));
    // Only the hover frame changes: where it was and where it is now.
    if (reaction.redraw)
        updateWaterFrames(hoveredBefore, m_mouseMoveWaterIndex);
}

void LMWaterEffectView::leaveEvent(QEvent *event)
{
    if (tracksPointer())
        setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
