#include "AppDelegate.h"

#include "ui_MainWindow.h"

#include "LMDialogs.h"
#include "LMDisplayPhotoCache.h"
#include "LMImageTabViewController.h"
#include "LMPublicResource.h"
#include "LMTextTabViewController.h"
#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace {

QList<qint64> indexRange(qint64 first, qint64 count)
{
    QList<qint64> indexes;
    indexes.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        indexes.append(first + i);
    return indexes;
}

} // namespace

// Adding ----------------------------------------------------------------------------------

std::shared_ptr<LMImageItemDataItem> AppDelegate::newPhotoItem(const QString &path) const
{
    return newPhotoItems({path}).first();
}

// Reads the headers only: the pixels are decoded when a photo is shown.
LMImageItemList AppDelegate::newPhotoItems(const QStringList &paths) const
{
    LMImageItemList items = LMImageItemDataItem::initWithPathFiles(paths);
    for (const std::shared_ptr<LMImageItemDataItem> &item : items)
        m_ui->m_waterBrowseView->setAdaptViewFrameImageScale(*item);
    return items;
}

QStringList AppDelegate::supportedFiles(const QStringList &paths)
{
    QStringList supported;
    std::copy_if(paths.cbegin(), paths.cend(), std::back_inserter(supported), &LMPublicResource::isSupportedFile);
    return supported;
}

QStringList AppDelegate::directEntries(const QString &folder)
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

QStringList AppDelegate::folderEntries(const QString &folder, bool recursive)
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

void AppDelegate::addAnImageWithPath(const QString &path, qint64 insertIndex)
{
    if (!LMPublicResource::isSupportedFile(path))
        return;
    m_document.insertPhotos(insertIndex, {newPhotoItem(path)});
}

void AppDelegate::addImagesWithPath(const QString &path, qint64 insertIndex, bool recursive)
{
    if (QFileInfo(path).isDir())
        insertSupportedFiles(folderEntries(path, recursive), insertIndex);
    else
        addAnImageWithPath(path, insertIndex);
}

void AppDelegate::insertSupportedFiles(const QStringList &paths, qint64 insertIndex)
{
    LMImageItemList items = newPhotoItems(supportedFiles(paths));
    std::reverse(items.begin(), items.end());
    m_document.insertPhotos(insertIndex, items);
}

void AppDelegate::addFiles()
{
    const qint64 countBefore = m_document.count();
    LMDialogs::instance().beginOpenFiles(
        m_lumoraWnd.get(), LMPublicResource::supportTypes(), [this, countBefore](int result, QStringList paths) {
            if (result != LMDialogs::PanelOK)
                return;
            m_document.appendPhotos(newPhotoItems(paths));
            if (m_document.count() > countBefore)
                afterAddingPhotos(countBefore);
        });
}

void AppDelegate::addFolders()
{
    const qint64 countBefore = m_document.count();
    LMDialogs::instance().beginOpenFolders(m_lumoraWnd.get(), [this, countBefore](int result, QStringList folders) {
        if (result != LMDialogs::PanelOK)
            return;
        QStringList entries;
        for (const QString &folder : folders)
            entries += directEntries(folder);
        // One addition for all the folders: the strip, the canvas and the panels are set once.
        m_document.appendPhotos(newPhotoItems(supportedFiles(entries)));
        if (m_document.count() > countBefore)
            afterAddingPhotos(countBefore);
    });
}

void AppDelegate::afterAddingPhotos(qint64 countBefore)
{
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    strip->setSelectionIndexes(indexRange(countBefore, m_document.count() - countBefore), false);
    setSelectedPhotoIndex(countBefore);
    showPhotoOnCanvas(countBefore);
    m_ui->m_waterBrowseView->initVariables();
    m_ui->m_waterBrowseView->update();
    showNeutralParameters();
    updateActions();
}

void AppDelegate::showPhotoOnCanvas(qint64 index)
{
    Q_UNUSED(index);
    // The canvas's display rendering decodes the shown photo once and keeps it; no plain
    // copy is decoded here, so the UI thread never pays a second full decode.
    m_ui->m_waterBrowseView->setViewFrame();
}

// Drops ------------------------------------------------------------------------------------

Qt::DropAction AppDelegate::draggingEntered(const QMimeData *data)
{
    Q_UNUSED(data);
    return Qt::IgnoreAction;
}

Qt::DropAction AppDelegate::draggingUpdated(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return Qt::MoveAction;
    for (const QString &path : LMPublicResource::droppedPaths(data)) {
        if (LMPublicResource::offersSupportedFile(path))
            return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool AppDelegate::performDragOperation(const QMimeData *data)
{
    const bool carriesFiles = data && data->hasUrls();
    const qint64 countBefore = m_document.count();
    const qint64 dropIndex = std::clamp<qint64>(m_ui->m_imageBrowser->indexAtLocationOfDroppedItem(), 0, countBefore);
    if (carriesFiles) {
        for (const QString &path : LMPublicResource::droppedPaths(data))
            addImagesWithPath(path, dropIndex, false);
    }
    const qint64 added = m_document.count() - countBefore;
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    // An internal reorder keeps the selection the strip gave the moved photos.
    if (carriesFiles)
        strip->setSelectionIndexes(indexRange(dropIndex, added), false);
    updateActions();
    return true;
}

void AppDelegate::importPhotosFromView(const QStringList &paths)
{
    const qint64 countBefore = m_document.count();
    for (const QString &path : paths)
        addImagesWithPath(path, countBefore, false);
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    strip->setSelectionIndexes(indexRange(countBefore, m_document.count() - countBefore), false);
    updateActions();
}

// The strip ----------------------------------------------------------------------------------

qint64 AppDelegate::numberOfItemsInImageBrowser(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    return m_document.count();
}

std::shared_ptr<LMImageBrowserItem> AppDelegate::imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index)
{
    Q_UNUSED(browser);
    return m_document.photo(index);
}

qint64 AppDelegate::imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser,
                                                                const QList<qint64> &indexes, QMimeData *pasteboard)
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

bool AppDelegate::imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                                        qint64 destination)
{
    Q_UNUSED(browser);
    const std::shared_ptr<LMImageItemDataItem> shown = shownPhoto();
    m_document.movePhotos(indexes, destination);
    // The selected index keeps naming the photo the canvas shows.
    if (shown)
        setSelectedPhotoIndex(m_document.photos().indexOf(shown));
    updateActions();
    return true;
}

// Removes the photos at the given indexes (the strip passes its selection).
void AppDelegate::imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
{
    Q_UNUSED(browser);
    const qint64 countBefore = m_document.count();
    const std::shared_ptr<LMImageItemDataItem> shown = shownPhoto();
    if (shown && indexes.contains(m_selectedPhotoIndex))
        disableControlsOfShownPhoto();
    m_document.removePhotos(indexes);
    if (m_document.count() == countBefore)
        return;
    setSelectedPhotoIndex(shown ? m_document.photos().indexOf(shown) : -1);
    m_ui->m_imageBrowser->reloadData();
    updateActions();
}

// With no photo shown, the zoom, apply-to-all, parameter and template controls go off and
// the panels show what they show at launch.
void AppDelegate::disableControlsOfShownPhoto()
{
    clearCanvas();
    setSelectedPhotoIndex(-1);
    showNeutralParameters();
    m_commonParameters = false;
    m_textParameters = false;
    m_textFontOnly = false;
    updateActions();
}

void AppDelegate::clearCanvas()
{
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (canvas->textView())
        canvas->stopEditing();
    // The canvas shows no photo now: free the decoded one kept for its display.
    m_displayPhotoCache.clear();
    canvas->setGeometry(QRect(QPoint(0, 0), m_ui->m_scrollView->viewport()->size()));
    canvas->update();
}

void AppDelegate::imageBrowserSelectionDidChange(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    const QList<qint64> selection = m_ui->m_imageBrowser->selectionIndexes();
    if (selection.isEmpty()) {
        // The shown photo stays; only the strip's count changes.
        updateStatusBar();
        return;
    }
    const qint64 lowest = *std::min_element(selection.cbegin(), selection.cend());
    if (lowest < 0 || lowest >= m_document.count())
        return;
    setSelectedPhotoIndex(lowest);
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (canvas->textView())
        canvas->stopEditing();
    showPhotoOnCanvas(lowest);
    canvas->initVariables();
    canvas->update();
    showNeutralParameters();
    // No watermark is picked on the photo now shown.
    m_commonParameters = false;
    m_textParameters = false;
    m_textFontOnly = false;
    updateActions();
}

// Clearing ------------------------------------------------------------------------------------

void AppDelegate::clearPhotos()
{
    LMDialogs::Alert alert;
    alert.title = tr("Note");
    alert.message = tr("Do you want to delete all the photos?");
    alert.defaultButton = tr("OK");
    alert.alternateButton = tr("Cancel");
    if (LMDialogs::instance().runModalAlert(alert) == LMDialogs::AlertAlternate)
        return;
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (canvas->textView())
        canvas->stopEditing();
    setSelectedPhotoIndex(-1);
    // The emptied list turns the needs-saving flag off.
    m_document.clearPhotos();
    m_ui->m_imageBrowser->reloadData();
    disableControlsOfShownPhoto();
}
