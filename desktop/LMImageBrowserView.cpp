#include "LMImageBrowserView.h"

#include "LMImageBrowserItemDelegate.h"
#include "LMImageBrowserModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace {

// The strip is dark whatever the window's palette, like a light table: the window's own
// colours when they are dark, else a neutral dark grey.
QPalette stripPalette(QPalette palette)
{
    const QColor window = palette.color(QPalette::Window);
    const bool dark = window.lightness() < 128;
    palette.setColor(QPalette::Base, dark ? window.darker(125) : QColor(0x26, 0x27, 0x2a));
    palette.setColor(QPalette::Text, dark ? palette.color(QPalette::WindowText) : QColor(0xe6, 0xe6, 0xe6));
    return palette;
}

QItemSelection selectionOfRows(const QAbstractItemModel *model, QList<qint64> rows)
{
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const qint64 count = model->rowCount();
    for (qsizetype i = 0; i < rows.size();) {
        if (rows[i] < 0 || rows[i] >= count) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1 && rows[j + 1] < count)
            ++j;
        selection.select(model->index(int(rows[i]), 0), model->index(int(rows[j]), 0));
        i = j + 1;
    }
    return selection;
}

// The first of rows 0..count-1 for which pred holds, given that it holds for every later
// row once it holds for one; count when it holds for none.
template<typename Pred>
int firstRowWhere(int count, Pred pred)
{
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (pred(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

LMImageBrowserView::LMImageBrowserView(QWidget *parent)
    : QListView(parent)
    , m_model(new LMImageBrowserModel(this))
{
    setItemDelegate(new LMImageBrowserItemDelegate(this));
    setModel(m_model);
    setViewMode(IconMode);
    // Static: items keep the model's order; reordering goes through the data source.
    setMovement(Static);
    setFlow(LeftToRight);
    setWrapping(false);
    setResizeMode(Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setGridSize(LMImageBrowserItemDelegate::cellSize(fontMetrics()));
    setSelectionMode(ExtendedSelection);
    setSelectionRectVisible(true);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    viewport()->setAcceptDrops(true); // setMovement(Static) turned it off
    setDropIndicatorShown(false); // drawn by paintEvent as an insertion bar
    setPalette(stripPalette(QApplication::palette(this)));
    setAutoFillBackground(true);

    m_thumbnailTimer.setSingleShot(true);
    m_thumbnailTimer.setInterval(0);
    connect(&m_thumbnailTimer, &QTimer::timeout, this, &LMImageBrowserView::updateVisibleThumbnails);
}

LMImageBrowserView::~LMImageBrowserView() = default;

void LMImageBrowserView::setDataSource(LMImageBrowserDataSource *dataSource)
{
    m_dataSource = dataSource;
    m_model->setDataSource(dataSource);
}

void LMImageBrowserView::setDelegate(LMImageBrowserDelegate *delegate)
{
    m_delegate = delegate;
}

void LMImageBrowserView::setDraggingDestinationDelegate(LMImageBrowserDraggingDestination *destination)
{
    m_destination = destination;
}

// A reload empties the selection (the rows it named may be gone or moved). The delegate is
// told once when there was a selection to lose, and not at all otherwise.
void LMImageBrowserView::reloadData()
{
    reload(true);
}

void LMImageBrowserView::reload(bool reportClearedSelection)
{
    const bool hadSelection = selectionModel()->hasSelection();
    m_selectionReportsMuted = true;
    m_model->reload();
    m_selectionReportsMuted = false;
    if (hadSelection && reportClearedSelection)
        reportSelectionChange();
    scheduleThumbnailUpdate();
}

QList<qint64> LMImageBrowserView::selectionIndexes() const
{
    QList<qint64> indexes;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    indexes.reserve(selected.size());
    for (const QModelIndex &index : selected)
        indexes.append(index.row());
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Reported to the delegate exactly once per call, even when the selection comes out the
// same: the program's choice is announced like the user's.
void LMImageBrowserView::setSelectionIndexes(const QList<qint64> &indexes, bool byExtendingSelection)
{
    QList<qint64> rows = indexes;
    if (selectionMode() == SingleSelection && rows.size() > 1)
        rows = {*std::min_element(rows.cbegin(), rows.cend())};
    const QItemSelection selection = selectionOfRows(m_model, rows);

    m_selectionReportsMuted = true;
    selectionModel()->select(selection, byExtendingSelection ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        const QModelIndex first = selection.first().topLeft();
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        scrollTo(first);
    }
    m_selectionReportsMuted = false;
    reportSelectionChange();
}

qint64 LMImageBrowserView::indexAtLocationOfDroppedItem() const
{
    return m_dropIndex;
}

qint64 LMImageBrowserView::indexOfItemAtPoint(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void LMImageBrowserView::setAllowsReordering(bool allows)
{
    m_allowsReordering = allows;
}

void LMImageBrowserView::setAllowsMultipleSelection(bool allows)
{
    setSelectionMode(allows ? ExtendedSelection : SingleSelection);
}

void LMImageBrowserView::reportSelectionChange()
{
    if (m_delegate)
        m_delegate->imageBrowserSelectionDidChange(this);
}

void LMImageBrowserView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (!m_selectionReportsMuted)
        reportSelectionChange();
}

// Qt's own reduction of the selection on release is left out: the single-item click rule
// in mouseReleaseEvent does it, knowing whether a drag happened. A Control-click's toggle,
// which Qt may make on release, stays.
QItemSelectionModel::SelectionFlags LMImageBrowserView::selectionCommand(const QModelIndex &index,
                                                                         const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    if (event && event->type() == QEvent::MouseButtonRelease && flags.testFlag(QItemSelectionModel::Clear))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void LMImageBrowserView::mousePressEvent(QMouseEvent *event)
{
    _isDragged = false;
    QListView::mousePressEvent(event);
}

void LMImageBrowserView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        _isDragged = true;
    QListView::mouseMoveEvent(event);
}

// A plain click on one photo of a multiple selection keeps the whole selection while the
// button is down (so it can be dragged) and reduces it to that photo on release.
void LMImageBrowserView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool extending = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!_isDragged && !extending && event->button() == Qt::LeftButton) {
        const qint64 index = indexOfItemAtPoint(event->position().toPoint());
        if (index >= 0 && selectionModel()->isSelected(m_model->index(int(index))) &&
            selectionModel()->selectedIndexes().size() > 1)
            setSelectionIndexes({index}, false);
    }
    _isDragged = false;
    QListView::mouseReleaseEvent(event);
}

// Control (Command on a Mac keyboard) with A selects all, with or without Shift; every
// other Control key is swallowed. Delete and Backspace ask the data source to remove the
// selection.
void LMImageBrowserView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_A)
            selectAll();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        const QList<qint64> selection = selectionIndexes();
        if (m_dataSource && !selection.isEmpty())
            m_dataSource->imageBrowserRemoveItemsAtIndexes(this, selection);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// The data source fills the drag's data; a drag it writes nothing for does not start.
void LMImageBrowserView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions);
    const QList<qint64> indexes = selectionIndexes();
    if (!m_dataSource || indexes.isEmpty())
        return;
    auto data = std::make_unique<QMimeData>();
    if (m_dataSource->imageBrowserWriteItemsAtIndexesToPasteboard(this, indexes, data.get()) <= 0)
        return;
    auto *drag = new QDrag(this); // deleted by Qt when the drag ends
    const QPixmap pixmap = dragPixmap(indexes);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2) / pixmap.devicePixelRatio());
    drag->setMimeData(data.release());
    m_draggedIndexes = indexes;
    execDrag(drag);
    m_draggedIndexes.clear();
    // _isDragged stays set: the release that ended the drag, when Qt hands it on to this
    // view afterwards, must not reduce the selection. The next press clears it.
    setDropIndicator(-1);
}

Qt::DropAction LMImageBrowserView::execDrag(QDrag *drag)
{
    return drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// A reorder drag is one this view started and is still running: only one drag runs at a
// time, so reorder data arriving meanwhile is its own. Another browser's drag is not.
bool LMImageBrowserView::isInternalDrag(const QDropEvent *event) const
{
    return !m_draggedIndexes.isEmpty() && event->mimeData()->hasFormat(QString::fromLatin1(kLMDragType));
}

bool LMImageBrowserView::acceptsDragData(const QDropEvent *event) const
{
    if (isInternalDrag(event))
        return m_allowsReordering;
    return event->mimeData()->hasUrls();
}

// Internal drags move unless the destination says otherwise; files are the destination's
// to accept, and are refused without one.
Qt::DropAction LMImageBrowserView::dropActionFor(const QDropEvent *event) const
{
    if (!acceptsDragData(event))
        return Qt::IgnoreAction;
    if (m_destination)
        return m_destination->draggingUpdated(event->mimeData());
    return isInternalDrag(event) ? Qt::MoveAction : Qt::IgnoreAction;
}

// The destination's answer to an entering drag is asked for, but the entry itself is
// accepted whenever the data is of a kind this view takes: Qt sends move events only
// after an accepted entry, and each move asks draggingUpdated for the operation.
void LMImageBrowserView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!acceptsDragData(event)) {
        event->ignore();
        return;
    }
    if (m_destination)
        m_destination->draggingEntered(event->mimeData());
    event->accept();
}

void LMImageBrowserView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_dropIndex = dropIndexAt(point);
    const Qt::DropAction action = dropActionFor(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        setDropIndicator(-1);
        return;
    }
    event->setDropAction(action);
    event->accept();
    setDropIndicator(m_dropIndex);
    const QRect area = viewport()->rect().adjusted(autoScrollMargin(), autoScrollMargin(), -autoScrollMargin(),
                                                   -autoScrollMargin());
    if (hasAutoScroll() && !area.contains(point))
        startAutoScroll();
}

void LMImageBrowserView::dragLeaveEvent(QDragLeaveEvent *event)
{
    stopAutoScroll();
    setDropIndicator(-1);
    event->accept();
}

// An internal drop reorders through the data source, then selects the moved photos at
// their new places (so whoever tracks the shown photo by its index follows it). A drop
// of files goes to the dragging destination with the insertion index under the pointer.
void LMImageBrowserView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    setDropIndicator(-1);
    m_dropIndex = dropIndexAt(event->position().toPoint());
    if (!acceptsDragData(event)) {
        event->ignore();
        return;
    }
    if (isInternalDrag(event)) {
        const QList<qint64> moved = m_draggedIndexes.isEmpty() ? selectionIndexes() : m_draggedIndexes;
        if (!m_dataSource || moved.isEmpty() ||
            !m_dataSource->imageBrowserMoveItemsAtIndexesToIndex(this, moved, m_dropIndex)) {
            event->ignore();
            return;
        }
        const qint64 before = std::count_if(moved.cbegin(), moved.cend(), [this](qint64 i) { return i < m_dropIndex; });
        const qint64 target = m_dropIndex - before;
        QList<qint64> newPlaces;
        for (qint64 i = 0; i < moved.size(); ++i)
            newPlaces.append(target + i);
        reload(false);
        setSelectionIndexes(newPlaces, false);
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (m_destination && m_destination->performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The insertion index for a drop at point: before the first item whose centre lies beyond
// the point along the strip, or the count past the last one.
qint64 LMImageBrowserView::dropIndexAt(const QPoint &point) const
{
    const bool horizontal = flow() == LeftToRight;
    return firstRowWhere(m_model->rowCount(), [&](int row) {
        const QPoint centre = visualRect(m_model->index(row)).center();
        return horizontal ? centre.x() > point.x() : centre.y() > point.y();
    });
}

QRect LMImageBrowserView::dropIndicatorRect(qint64 index) const
{
    const int count = m_model->rowCount();
    if (index < 0 || count == 0)
        return {};
    const bool past = index >= count;
    const QRect cell = visualRect(m_model->index(past ? count - 1 : int(index)));
    if (flow() == LeftToRight) {
        const int x = past ? cell.right() + 1 : cell.left();
        return QRect(x - 1, cell.top() + 4, 3, cell.height() - 8);
    }
    const int y = past ? cell.bottom() + 1 : cell.top();
    return QRect(cell.left() + 4, y - 1, cell.width() - 8, 3);
}

// Shows the insertion bar before index (-1: hides it).
void LMImageBrowserView::setDropIndicator(qint64 index)
{
    if (index == m_dropIndicatorIndex)
        return;
    viewport()->update(dropIndicatorRect(m_dropIndicatorIndex).adjusted(-2, -2, 2, 2));
    m_dropIndicatorIndex = index;
    viewport()->update(dropIndicatorRect(m_dropIndicatorIndex).adjusted(-2, -2, 2, 2));
}

void LMImageBrowserView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_dropIndicatorIndex < 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(dropIndicatorRect(m_dropIndicatorIndex)), 1.5, 1.5);
}

// Up to three of the dragged thumbnails fanned out, with the number of photos dragged.
QPixmap LMImageBrowserView::dragPixmap(const QList<qint64> &indexes) const
{
    const int side = 72;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(side + 16, side + 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int shown = int(qMin<qsizetype>(3, indexes.size()));
    for (int i = shown - 1; i >= 0; --i) {
        const QRect box(i * 6 + 2, i * 6 + 2, side, side);
        const QPixmap thumbnail = m_model->thumbnail(int(indexes[i]));
        painter.setOpacity(0.85);
        if (thumbnail.isNull()) {
            painter.setBrush(palette().color(QPalette::Base).lighter(160));
            painter.setPen(QPen(palette().color(QPalette::Text), 1));
            painter.drawRoundedRect(QRectF(box), 4, 4);
            continue;
        }
        const QSize size = thumbnail.size().scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(box.topLeft() + QPoint((side - size.width()) / 2, (side - size.height()) / 2), size),
                           thumbnail);
    }
    if (indexes.size() > 1) {
        painter.setOpacity(1.0);
        const QRect badge(side - 12, side - 12, 26, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.drawRoundedRect(QRectF(badge), 10, 10);
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(badge, Qt::AlignCenter, QString::number(indexes.size()));
    }
    return pixmap;
}

// A strip wider than high runs left to right and scrolls sideways; a tall one runs top
// to bottom.
void LMImageBrowserView::adaptFlowToShape()
{
    const QSize cell = LMImageBrowserItemDelegate::cellSize(fontMetrics());
    if (gridSize() != cell)
        setGridSize(cell);
    const Flow wanted = width() >= height() ? LeftToRight : TopToBottom;
    if (flow() == wanted)
        return;
    setFlow(wanted);
    setWrapping(false);
    setHorizontalScrollBarPolicy(wanted == LeftToRight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(wanted == LeftToRight ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void LMImageBrowserView::resizeEvent(QResizeEvent *event)
{
    adaptFlowToShape();
    QListView::resizeEvent(event);
    scheduleThumbnailUpdate();
}

void LMImageBrowserView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    scheduleThumbnailUpdate();
}

void LMImageBrowserView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleThumbnailUpdate();
}

void LMImageBrowserView::scheduleThumbnailUpdate()
{
    m_thumbnailTimer.start();
}

// Asks the model for the thumbnails of the rows in the viewport. The items lie in one
// line in model order, so the first and last visible rows are found by bisection.
void LMImageBrowserView::updateVisibleThumbnails()
{
    const int count = m_model->rowCount();
    if (count == 0 || !isVisible()) {
        m_model->setVisibleRows(0, -1);
        return;
    }
    const QRect area = viewport()->rect();
    const bool horizontal = flow() == LeftToRight;
    const auto rectOf = [this](int row) { return visualRect(m_model->index(row)); };
    const int first = firstRowWhere(count, [&](int row) {
        const QRect r = rectOf(row);
        return horizontal ? r.right() >= area.left() : r.bottom() >= area.top();
    });
    const int end = firstRowWhere(count, [&](int row) {
        const QRect r = rectOf(row);
        return horizontal ? r.left() > area.right() : r.top() > area.bottom();
    });
    m_model->setVisibleRows(first, end - 1);
}
