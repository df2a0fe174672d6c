#pragma once

#include "LMImageBrowserView.h"
#include "LMImageItemDataItem.h"

#include <QObject>
#include <functional>

class LMEditingContext;
class LMPhotoDocument;
struct LMDocumentChange;

// The photo list as the user works on it: adding files and folders (panels and drops),
// reordering in the strip, removing (one undo step) and clearing. It is the strip's data
// source, delegate and dragging destination; the strip follows the document's changes, and
// the strip's selection chooses the photo the editing context shows.
class LMPhotoListController : public QObject,
                              public LMImageBrowserDataSource,
                              public LMImageBrowserDelegate,
                              public LMImageBrowserDraggingDestination
{
    Q_OBJECT

public:
    // fitPhoto gives a new item its fit zoom before it enters the list.
    LMPhotoListController(LMPhotoDocument &document, LMEditingContext &context, LMImageBrowserView *strip,
                          QWidget *window, std::function<void(LMImageItemDataItem &)> fitPhoto,
                          QObject *parent = nullptr);

    void addFiles();
    void addFolders();
    // Asks, then empties the list.
    void clearPhotos();
    void addAnImageWithPath(const QString &path, qint64 insertIndex);
    void addImagesWithPath(const QString &path, qint64 insertIndex, bool recursive);
    // Photos dropped on the canvas, or given on the command line: appended, selected, the
    // first of them shown.
    void importPhotos(const QStringList &paths);
    // Photos named at start-up: files and folders' direct entries taken as a drop takes
    // them, appended in the order given, selected, the first shown. Answers the paths that
    // gave no photo.
    QStringList openPhotos(const QStringList &paths);
    // Selects the photo in the strip, which shows it.
    void showPhoto(const std::shared_ptr<LMImageItemDataItem> &photo);
    void selectAllPhotos();
    QList<qint64> selectionIndexes() const { return m_strip->selectionIndexes(); }
    // The strip's right-click menu at a point of its viewport: Remove, Show in File
    // Manager, Select All.
    void showStripContextMenu(const QPoint &position);
    // The photos selected in the strip, in the file manager.
    void showSelectionInFileManager();
    // Whether photos may be removed now (not while a save runs); yes unless set.
    void setRemovalAllowed(std::function<bool()> allowed) { m_removalAllowed = std::move(allowed); }

    // LMImageBrowserDataSource
    qint64 numberOfItemsInImageBrowser(LMImageBrowserView *browser) override;
    std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index) override;
    qint64 imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                                       QMimeData *pasteboard) override;
    bool imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                               qint64 destination) override;
    // Removes the given photos as one undoable step.
    void imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes) override;
    // LMImageBrowserDelegate
    void imageBrowserSelectionDidChange(LMImageBrowserView *browser) override;
    // LMImageBrowserDraggingDestination
    Qt::DropAction draggingEntered(const QMimeData *data) override;
    Qt::DropAction draggingUpdated(const QMimeData *data) override;
    bool performDragOperation(const QMimeData *data) override;

signals:
    // The strip's selection chose a photo (also the one already shown): the canvas and the
    // panels start on it afresh.
    void photoChosen();
    // The strip's selection changed without choosing one (it became empty).
    void selectionChanged();
    // Photos are about to leave the list: typing in place ends first.
    void aboutToRemovePhotos();
    // Photos the user added; unreadable of them have no size (their files did not read).
    void photosAdded(qint64 added, qint64 unreadable);

private:
    void followDocument(const LMDocumentChange &change);
    void followShownPhoto();
    // Inserts photos the user adds here; they are selected by the caller.
    void insertPhotos(qint64 index, const LMImageItemList &items);
    LMImageItemList newPhotoItems(const QStringList &paths) const;
    // The items for the paths, folders by their direct entries (or all with recursive),
    // in the order inserting each at one index would leave them: the reverse.
    LMImageItemList itemsInsertedAtOneIndex(const QStringList &paths, bool recursive) const;
    void selectAdded(qint64 first, qint64 count);

    LMPhotoDocument &m_document;
    LMEditingContext &m_context;
    LMImageBrowserView *m_strip;
    QWidget *m_window;
    std::function<void(LMImageItemDataItem &)> m_fitPhoto;
    std::function<bool()> m_removalAllowed;
    bool m_inserting = false;
};
