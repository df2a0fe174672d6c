#pragma once

#include "LMImageBrowserItem.h"

#include <QList>
#include <QListView>
#include <QTimer>
#include <memory>

class QDrag;
class QMimeData;
class LMImageBrowserView;
class LMImageBrowserModel;

// Internal reorder drags carry this format.
inline constexpr char kLMDragType[] = "KRDragType";

// What the browser asks for its items. Defaults answer "no answer".
class LMImageBrowserDataSource
{
public:
    virtual ~LMImageBrowserDataSource() = default;
    virtual qint64 numberOfItemsInImageBrowser(LMImageBrowserView *browser) { Q_UNUSED(browser); return 0; }
    virtual std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index)
    { Q_UNUSED(browser); Q_UNUSED(index); return nullptr; }
    // Fills the drag's data for an internal drag; returns the number of items written,
    // -1 without an answer.
    virtual qint64 imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser,
                                                               const QList<qint64> &indexes, QMimeData *pasteboard)
    { Q_UNUSED(browser); Q_UNUSED(indexes); Q_UNUSED(pasteboard); return -1; }
    virtual bool imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *browser,
                                                       const QList<qint64> &indexes, qint64 destination)
    { Q_UNUSED(browser); Q_UNUSED(indexes); Q_UNUSED(destination); return false; }
    virtual void imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
    { Q_UNUSED(browser); Q_UNUSED(indexes); }
};

// Told of every change of the selection, whether the user or the program made it.
class LMImageBrowserDelegate
{
public:
    virtual ~LMImageBrowserDelegate() = default;
    virtual void imageBrowserSelectionDidChange(LMImageBrowserView *browser) { Q_UNUSED(browser); }
};

// Decides drops of files (and internal drags) on the browser.
class LMImageBrowserDraggingDestination
{
public:
    virtual ~LMImageBrowserDraggingDestination() = default;
    virtual Qt::DropAction draggingEntered(const QMimeData *data) { Q_UNUSED(data); return Qt::IgnoreAction; }
    virtual Qt::DropAction draggingUpdated(const QMimeData *data) { Q_UNUSED(data); return Qt::IgnoreAction; }
    virtual bool performDragOperation(const QMimeData *data) { Q_UNUSED(data); return false; }
};

// The photo strip and the image-template browser: a QListView in icon mode over a small
// model that asks the data source. Thumbnails are made from the item's file by scaled
// decoding on a thread pool, for the items in view, and rebuilt at every reload.
class LMImageBrowserView : public QListView
{
    Q_OBJECT

public:
    explicit LMImageBrowserView(QWidget *parent = nullptr);
    ~LMImageBrowserView() override;

    void setDataSource(LMImageBrowserDataSource *dataSource);
    void setDelegate(LMImageBrowserDelegate *delegate);
    void setDraggingDestinationDelegate(LMImageBrowserDraggingDestination *destination);

    // Asks the data source again for everything and rebuilds the thumbnails. The selection
    // is emptied; the delegate is told once if there was one, not at all otherwise.
    void reloadData();
    // Sorted selected indexes.
    QList<qint64> selectionIndexes() const;
    // Indexes outside the list are left out. The delegate is told exactly once per call,
    // even when the selection comes out unchanged.
    void setSelectionIndexes(const QList<qint64> &indexes, bool byExtendingSelection);
    // Where the current (or last) drop lands: the insertion index.
    qint64 indexAtLocationOfDroppedItem() const;
    // The item under a point in viewport coordinates, or -1.
    qint64 indexOfItemAtPoint(const QPoint &point) const;

    void setAllowsReordering(bool allows);
    void setAllowsMultipleSelection(bool allows);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    // Runs a drag this view started until it ends; the drag's own event loop by default.
    virtual Qt::DropAction execDrag(QDrag *drag);

private:
    void reload(bool reportClearedSelection);
    void reportSelectionChange();
    bool isInternalDrag(const QDropEvent *event) const;
    bool acceptsDragData(const QDropEvent *event) const;
    Qt::DropAction dropActionFor(const QDropEvent *event) const;
    qint64 dropIndexAt(const QPoint &point) const;
    QRect dropIndicatorRect(qint64 index) const;
    void setDropIndicator(qint64 index);
    QPixmap dragPixmap(const QList<qint64> &indexes) const;
    void adaptFlowToShape();
    void scheduleThumbnailUpdate();
    void updateVisibleThumbnails();

    bool _isDragged = false;
    qint64 m_dropIndex = -1;
    bool m_allowsReordering = true;
    LMImageBrowserModel *m_model = nullptr;
    LMImageBrowserDataSource *m_dataSource = nullptr;
    LMImageBrowserDelegate *m_delegate = nullptr;
    LMImageBrowserDraggingDestination *m_destination = nullptr;
    QList<qint64> m_draggedIndexes;     // during a drag this view started
    qint64 m_dropIndicatorIndex = -1;  // where the insertion bar is drawn, -1: nowhere
    bool m_selectionReportsMuted = false;
    QTimer m_thumbnailTimer;            // coalesces the requests of one event-loop turn
};
