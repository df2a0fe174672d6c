#include "LMPhotoListController.h"

#include "LMDialogs.h"
#include "LMEditingContext.h"
#include "LMPhotoDocument.h"
#include "LMPublicResource.h"
#include "LMRemovePhotosCommand.h"
#include "LMThemeIcon.h"
#include "LMWorkspace.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <algorithm>

namespace {

QList<qint64> indexRange(qint64 first, qint64 count)
{
    QList<qint64> indexes;
    for (qint64 i = 0; i < count; ++i)
        indexes.append(first + i);
    return indexes;
}

QStringList supportedFiles(const QStringList &paths)
{
    QStringList supported;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(supported), &LMPublicResource::isSupportedFile);
    return supported;
}

QStringList directEntries(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

// The folder's entries, and with recursive those of its sub-folders too (links to folders
// are not followed).
QStringList folderEntries(const QString &folder, bool recursive)
{
    if (!recursive)
        return directEntries(folder);
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    return paths;
}

} // namespace

LMPhotoListController::LMPhotoListController(LMPhotoDocument &document, LMEditingContext &context,
                                             LMImageBrowserView *strip, QWidget *window,
                                             std::function<void(LMImageItemDataItem &)> fitPhoto, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_context(context)
    , m_strip(strip)
    , m_window(window)
    , m_fitPhoto(std::move(fitPhoto))
{
    strip->setDataSource(this);
    strip->setDelegate(this);
    strip->setDraggingDestinationDelegate(this);
    strip->setAllowsReordering(true);
    strip->setAllowsMultipleSelection(true);
    strip->setAcceptDrops(true);
    strip->reloadData();
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(strip, &QWidget::customContextMenuRequested, this, &LMPhotoListController::showStripContextMenu);
    connect(&m_document, &LMPhotoDocument::changed, this, &LMPhotoListController::followDocument);
    connect(&m_context, &LMEditingContext::shownPhotoChanged, this, &LMPhotoListController::followShownPhoto);
}

// A photo shown from elsewhere (a step undone or redone on a photo not shown) is selected
// in the strip, as choosing it there does.
void LMPhotoListController::followShownPhoto()
{
    const qint64 index = m_context.shownPhotoIndex();
    const QList<qint64> selection = m_strip->selectionIndexes();
    if (index < 0 || (!selection.isEmpty() && selection.first() == index))
        return;
    m_strip->setSelectionIndexes({index}, false);
}

// The strip shows the list as it is after every change of its membership or order.
// Photos that come back by Undo or Redo are selected, so the first of them is shown.
void LMPhotoListController::followDocument(const LMDocumentChange &change)
{
    if (!change.isPhotoListChange())
        return;
    m_strip->reloadData();
    if (change.aspect != LMDocumentChange::Aspect::PhotoMembership || !change.added || m_inserting)
        return;
    QList<qint64> returned;
    for (const std::shared_ptr<LMImageItemDataItem> &photo : change.photos)
        returned.append(m_document.photos().indexOf(photo));
    m_strip->setSelectionIndexes(returned, false);
}

void LMPhotoListController::insertPhotos(qint64 index, const LMImageItemList &items)
{
    {
        const QScopedValueRollback<bool> inserting(m_inserting, true);
        m_document.insertPhotos(index, items);
    }
    if (items.isEmpty())
        return;
    const qint64 unreadable = std::count_if(items.begin(), items.end(), [](const auto &item) {
        return !(item->photoSize().width() > 0.0 && item->photoSize().height() > 0.0);
    });
    emit photosAdded(items.size(), unreadable);
}

// Adding ----------------------------------------------------------------------------------

// Reads the headers only: the pixels are decoded when a photo is shown.
LMImageItemList LMPhotoListController::newPhotoItems(const QStringList &paths) const
{
    LMImageItemList items = LMImageItemDataItem::initWithPathFiles(paths);
    if (m_fitPhoto) {
        for (const std::shared_ptr<LMImageItemDataItem> &item : items)
            m_fitPhoto(*item);
    }
    return items;
}

LMImageItemList LMPhotoListController::itemsInsertedAtOneIndex(const QStringList &paths, bool recursive) const
{
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            files += supportedFiles(folderEntries(path, recursive));
        else if (LMPublicResource::isSupportedFile(path))
            files.append(path);
    }
    LMImageItemList items = newPhotoItems(files);
    std::reverse(items.begin(), items.end());
    return items;
}

void LMPhotoListController::addAnImageWithPath(const QString &path, qint64 insertIndex)
{
    if (LMPublicResource::isSupportedFile(path))
        insertPhotos(insertIndex, newPhotoItems({path}));
}

void LMPhotoListController::addImagesWithPath(const QString &path, qint64 insertIndex, bool recursive)
{
    insertPhotos(insertIndex, itemsInsertedAtOneIndex({path}, recursive));
}

void LMPhotoListController::selectAdded(qint64 first, qint64 count)
{
    m_strip->setSelectionIndexes(indexRange(first, count), false);
}

void LMPhotoListController::addFiles()
{
    const qint64 countBefore = m_document.count();
    LMDialogs::instance().beginOpenFiles(
        m_window, LMPublicResource::supportTypes(), [this, countBefore](int result, const QStringList &paths) {
            if (result != LMDialogs::PanelOK)
                return;
            insertPhotos(m_document.count(), newPhotoItems(paths));
            if (m_document.count() > countBefore)
                selectAdded(countBefore, m_document.count() - countBefore);
        });
}

void LMPhotoListController::addFolders()
{
    const qint64 countBefore = m_document.count();
    LMDialogs::instance().beginOpenFolders(m_window, [this, countBefore](int result, const QStringList &folders) {
        if (result != LMDialogs::PanelOK)
            return;
        QStringList entries;
        const bool recursive = LMDialogs::includesSubfolders();
        for (const QString &folder : folders)
            entries += folderEntries(folder, recursive);
        // One addition for all the folders: the strip, the canvas and the panels are set once.
        insertPhotos(m_document.count(), newPhotoItems(supportedFiles(entries)));
        if (m_document.count() > countBefore)
            selectAdded(countBefore, m_document.count() - countBefore);
    });
}

void LMPhotoListController::importPhotos(const QStringList &paths)
{
    const qint64 countBefore = m_document.count();
    // Each path at the end, as if each were inserted there in turn.
    insertPhotos(m_document.count(), itemsInsertedAtOneIndex(paths, false));
    selectAdded(countBefore, m_document.count() - countBefore);
}

QStringList LMPhotoListController::openPhotos(const QStringList &paths)
{
    QStringList refused;
    LMImageItemList items;
    for (const QString &path : paths) {
        // A name typed wrong is no photo, whatever its extension.
        LMImageItemList added = QFileInfo::exists(path) ? itemsInsertedAtOneIndex({path}, false) : LMImageItemList();
        if (added.isEmpty())
            refused.append(path);
        std::reverse(added.begin(), added.end());
        items += added;
    }
    const qint64 countBefore = m_document.count();
    insertPhotos(m_document.count(), items);
    if (!items.isEmpty())
        selectAdded(countBefore, items.size());
    return refused;
}

void LMPhotoListController::showPhoto(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    const qint64 index = m_document.photos().indexOf(photo);
    if (index < 0 || photo == m_context.shownPhoto())
        return;
    m_strip->setSelectionIndexes({index}, false);
}

void LMPhotoListController::selectAllPhotos()
{
    m_strip->selectAll();
}

// Drops ------------------------------------------------------------------------------------

Qt::DropAction LMPhotoListController::draggingEntered(const QMimeData *data)
{
    Q_UNUSED(data);
    return Qt::IgnoreAction;
}

Qt::DropAction LMPhotoListController::draggingUpdated(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return Qt::MoveAction;
    for (const QString &path : LMPublicResource::droppedPaths(data)) {
        if (LMPublicResource::offersSupportedFile(path))
            return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool LMPhotoListController::performDragOperation(const QMimeData *data)
{
    // An internal reorder has moved the photos already and keeps the strip's selection.
    if (!data || !data->hasUrls())
        return true;
    const qint64 countBefore = m_document.count();
    const qint64 dropIndex = std::clamp<qint64>(m_strip->indexAtLocationOfDroppedItem(), 0, countBefore);
    insertPhotos(dropIndex, itemsInsertedAtOneIndex(LMPublicResource::droppedPaths(data), false));
    selectAdded(dropIndex, m_document.count() - countBefore);
    return true;
}

// The strip ----------------------------------------------------------------------------------

qint64 LMPhotoListController::numberOfItemsInImageBrowser(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    return m_document.count();
}

std::shared_ptr<LMImageBrowserItem> LMPhotoListController::imageBrowserItemAtIndex(LMImageBrowserView *browser,
                                                                                 qint64 index)
{
    Q_UNUSED(browser);
    return m_document.photo(index);
}

qint64 LMPhotoListController::imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser,
                                                                          const QList<qint64> &indexes,
                                                                          QMimeData *pasteboard)
{
    Q_UNUSED(browser);
    if (!pasteboard)
        return 0;
    pasteboard->clear();
    QCborArray archived;
    for (qint64 index : indexes)
        archived.append(index);
    pasteboard->setData(QString::fromLatin1(kLMDragType), QCborValue(archived).toCbor());
    return indexes.size();
}

bool LMPhotoListController::imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *browser,
                                                                  const QList<qint64> &indexes, qint64 destination)
{
    Q_UNUSED(browser);
    m_document.movePhotos(indexes, destination);
    return true;
}

void LMPhotoListController::imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
{
    Q_UNUSED(browser);
    auto *command = new LMRemovePhotosCommand(m_document, indexes);
    if (command->isObsolete()) {
        delete command;
        return;
    }
    emit aboutToRemovePhotos();
    m_document.undoStack()->push(command);
}

void LMPhotoListController::imageBrowserSelectionDidChange(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    const QList<qint64> selection = m_strip->selectionIndexes();
    if (selection.isEmpty()) {
        // The shown photo stays.
        emit selectionChanged();
        return;
    }
    const qint64 lowest = *std::min_element(selection.cbegin(), selection.cend());
    if (lowest < 0 || lowest >= m_document.count())
        return;
    m_context.setShownPhotoIndex(lowest);
    emit photoChosen();
}

// The strip's context menu ----------------------------------------------------------------------

void LMPhotoListController::showStripContextMenu(const QPoint &position)
{
    // A right click on a photo outside the selection acts on that photo alone.
    const qint64 clicked = m_strip->indexOfItemAtPoint(position);
    if (clicked >= 0 && !m_strip->selectionIndexes().contains(clicked))
        m_strip->setSelectionIndexes({clicked}, false);
    const bool selection = !m_strip->selectionIndexes().isEmpty();

    auto *menu = new QMenu(m_strip);
    menu->setObjectName(QStringLiteral("m_stripContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(LMThemeIcon::fromTheme(QStringLiteral("edit-clear")), tr("Remove"), this,
                                      [this] { imageBrowserRemoveItemsAtIndexes(m_strip, m_strip->selectionIndexes()); });
    remove->setEnabled(selection && (!m_removalAllowed || m_removalAllowed()));
    QAction *show = menu->addAction(QIcon::fromTheme(QStringLiteral("system-file-manager")), tr("Show in File Manager"),
                                    this, &LMPhotoListController::showSelectionInFileManager);
    show->setEnabled(selection);
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"), this, &LMPhotoListController::selectAllPhotos);
    all->setEnabled(!m_document.isEmpty());
    menu->popup(m_strip->viewport()->mapToGlobal(position));
}

void LMPhotoListController::showSelectionInFileManager()
{
    QStringList paths;
    for (qint64 index : m_strip->selectionIndexes()) {
        if (const std::shared_ptr<LMImageItemDataItem> photo = m_document.photo(index))
            paths.append(photo->pathFile());
    }
    if (!paths.isEmpty())
        LMWorkspace::instance().showFiles(paths);
}

// Clearing ------------------------------------------------------------------------------------

void LMPhotoListController::clearPhotos()
{
    LMDialogs::Alert alert;
    alert.title = tr("Note");
    alert.message = tr("Do you want to delete all the photos?");
    alert.defaultButton = tr("OK");
    alert.alternateButton = tr("Cancel");
    if (LMDialogs::instance().runModalAlert(alert) == LMDialogs::AlertAlternate)
        return;
    emit aboutToRemovePhotos();
    // The emptied list turns the needs-saving flag off.
    m_document.clearPhotos();
}
