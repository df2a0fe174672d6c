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
        m_ui->m_waterBrowseView->setAdaptViewImageSacleAndDrawImageRectOfPhoto(*item);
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

bool AppDelegate::folderHoldsSupportedFile(const QString &folder)
{
    const QStringList entries = directEntries(folder);
    return std::any_of(entries.cbegin(), entries.cend(), &LMPublicResource::isSupportedFile);
}

void AppDelegate::addAnImageWithPath(const QString &path, qint64 insertIndex)
{
    if (!LMPublicResource::isSupportedFile(path))
        return;
    const qint64 index = std::clamp<qint64>(insertIndex, 0, m_imgDataArray.size());
    m_imgDataArray.insert(index, newPhotoItem(path));
}

void AppDelegate::addImagesWithPath(const QString &path, qint64 insertIndex, bool recursive)
{
    Q_UNUSED(recursive);
    if (QFileInfo(path).isDir()) {
        // Each entry at the same index, as addAnImageWithPath would put it.
        const qint64 index = std::clamp<qint64>(insertIndex, 0, m_imgDataArray.size());
        for (const std::shared_ptr<LMImageItemDataItem> &item : newPhotoItems(supportedFiles(directEntries(path))))
            m_imgDataArray.insert(index, item);
    } else {
        addAnImageWithPath(path, insertIndex);
    }
}

void AppDelegate::addFiles()
{
    const qint64 countBefore = m_imgDataArray.size();
    LMDialogs::instance().beginOpenFiles(
        m_lumoraWnd.get(), LMPublicResource::supportTypes(), [this, countBefore](int result, QStringList paths) {
            if (result != LMDialogs::PanelOK)
                return;
            m_imgDataArray.append(newPhotoItems(paths));
            if (m_imgDataArray.size() > countBefore)
                afterAddingPhotos(countBefore);
        });
}

void AppDelegate::addFolders()
{
    const qint64 countBefore = m_imgDataArray.size();
    LMDialogs::instance().beginOpenFolders(m_lumoraWnd.get(), [this, countBefore](int result, QStringList folders) {
        if (result != LMDialogs::PanelOK)
            return;
        for (const QString &folder : folders) {
            m_imgDataArray.append(newPhotoItems(supportedFiles(directEntries(folder))));
            if (m_imgDataArray.size() > countBefore)
                afterAddingPhotos(countBefore);
        }
    });
}

void AppDelegate::afterAddingPhotos(qint64 countBefore)
{
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    strip->setSelectionIndexes(indexRange(countBefore, m_imgDataArray.size() - countBefore), false);
    setEnableStatus(true);
    setBtnWaterApplyToAllStatus();
    m_textTabViewCtrl->setWaterTextTableViewEnabled(true);
    m_imageTabViewCtrl->setBtnAddImgWaterEnabled(true);
    m_selectedPhotoIndex = countBefore;
    showPhotoOnCanvas(countBefore);
    m_ui->m_btnOneToOneViewScale->setEnabled(true);
    m_ui->m_btnAdaptViewScale->setEnabled(true);
    setBtnIncreaseViewAndDecreaseViewStatus();
    m_ui->m_waterBrowseView->initVariables();
    m_ui->m_waterBrowseView->update();
    m_waterParamViewCtrl->watermarkParameterReset();
}

void AppDelegate::showPhotoOnCanvas(qint64 index)
{
    Q_UNUSED(index);
    // The canvas's display rendering decodes the shown photo once and keeps it; no plain
    // copy is decoded here, so the UI thread never pays a second full decode.
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    canvas->setCacheShowImage(QImage());
    canvas->setViewFrame();
}

// Drops ------------------------------------------------------------------------------------

QStringList AppDelegate::droppedPaths(const QMimeData *data) const
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

Qt::DropAction AppDelegate::draggingEntered(const QMimeData *data)
{
    Q_UNUSED(data);
    return Qt::IgnoreAction;
}

Qt::DropAction AppDelegate::draggingUpdated(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return Qt::MoveAction;
    for (const QString &path : droppedPaths(data)) {
        const bool counts = QFileInfo(path).isDir() ? folderHoldsSupportedFile(path)
                                                    : LMPublicResource::isSupportedFile(path);
        if (counts)
            return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool AppDelegate::performDragOperation(const QMimeData *data)
{
    const bool carriesFiles = data && data->hasUrls();
    const qint64 countBefore = m_imgDataArray.size();
    const qint64 dropIndex = std::clamp<qint64>(m_ui->m_imageBrowser->indexAtLocationOfDroppedItem(), 0, countBefore);
    if (carriesFiles) {
        for (const QString &path : droppedPaths(data))
            addImagesWithPath(path, dropIndex, false);
    }
    const qint64 added = m_imgDataArray.size() - countBefore;
    if (countBefore == 0 && added > 0)
        m_textTabViewCtrl->setBtnApplyTextTemplateEnabled(m_textTabViewCtrl->doesTabViewSelectItem());
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    // An internal reorder keeps the selection the strip gave the moved photos.
    if (carriesFiles)
        strip->setSelectionIndexes(indexRange(dropIndex, added), false);
    if (!m_imgDataArray.isEmpty())
        enableListControlsAfterDrop();
    return true;
}

void AppDelegate::importPhotosFromView(const QStringList &paths)
{
    const qint64 countBefore = m_imgDataArray.size();
    for (const QString &path : paths)
        addImagesWithPath(path, countBefore, false);
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->reloadData();
    strip->setSelectionIndexes(indexRange(countBefore, m_imgDataArray.size() - countBefore), false);
    if (!m_imgDataArray.isEmpty())
        enableListControlsAfterDrop();
}

void AppDelegate::enableListControlsAfterDrop()
{
    setEnableStatus(true);
    setBtnWaterApplyToAllStatus();
    m_textTabViewCtrl->setWaterTextTableViewEnabled(true);
    m_imageTabViewCtrl->setBtnAddImgWaterEnabled(true);
}

// The strip ----------------------------------------------------------------------------------

qint64 AppDelegate::numberOfItemsInImageBrowser(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    return m_imgDataArray.size();
}

std::shared_ptr<LMImageBrowserItem> AppDelegate::imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index)
{
    Q_UNUSED(browser);
    if (index < 0 || index >= m_imgDataArray.size())
        return nullptr;
    return m_imgDataArray.at(index);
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
    QList<qint64> sorted;
    for (qint64 index : indexes) {
        if (index >= 0 && index < m_imgDataArray.size() && !sorted.contains(index))
            sorted.append(index);
    }
    std::sort(sorted.begin(), sorted.end(), std::greater<qint64>());
    qint64 target = std::clamp<qint64>(destination, 0, m_imgDataArray.size());
    LMImageItemList moved;
    for (qint64 index : sorted) {
        if (index < target)
            --target;
        moved.append(m_imgDataArray.takeAt(index));
    }
    for (const std::shared_ptr<LMImageItemDataItem> &item : moved)
        m_imgDataArray.insert(target, item);
    // The selected index keeps naming the photo the canvas shows.
    if (shown)
        m_selectedPhotoIndex = m_imgDataArray.indexOf(shown);
    return true;
}

void AppDelegate::imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
{
    Q_UNUSED(browser);
    Q_UNUSED(indexes);
    QList<qint64> selection = m_ui->m_imageBrowser->selectionIndexes();
    if (selection.isEmpty())
        return;
    std::sort(selection.begin(), selection.end(), std::greater<qint64>());
    for (qint64 index : selection) {
        if (index < 0 || index >= m_imgDataArray.size())
            continue;
        if (index == m_selectedPhotoIndex)
            disableControlsOfShownPhoto();
        m_imgDataArray.removeAt(index);
        if (m_selectedPhotoIndex > index)
            --m_selectedPhotoIndex;
    }
    m_ui->m_imageBrowser->reloadData();
    if (m_imgDataArray.isEmpty()) {
        setEnableStatus(false);
        m_isNeedSave = false;
    } else {
        setisNeedSaveOfAllPhoto();
    }
}

void AppDelegate::disableControlsOfShownPhoto()
{
    clearCanvas();
    setTextWaterParameterControlStatus(false);
    setImageWaterParameterControlStatus(false);
    disableTemplateControls();
    setBtnViewScaleStatus(false);
    m_selectedPhotoIndex = -1;
    m_ui->m_btnWaterApplyToAll->setEnabled(false);
}

// The tabs' apply-template buttons, the text-template table and the add-image button.
void AppDelegate::disableTemplateControls()
{
    m_textTabViewCtrl->setBtnApplyTextTemplateEnabled(false);
    m_textTabViewCtrl->setWaterTextTableViewEnabled(false);
    m_imageTabViewCtrl->setBtnApplyImageTemplateEnabled(false);
    m_imageTabViewCtrl->setBtnAddImgWaterEnabled(false);
}

void AppDelegate::clearCanvas()
{
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (canvas->textView())
        canvas->stopEditing();
    canvas->setCacheShowImage(QImage());
    // The canvas shows no photo now: free the decoded one kept for its display.
    m_displayPhotoCache.clear();
    canvas->setGeometry(QRect(QPoint(0, 0), m_ui->m_scrollView->viewport()->size()));
    canvas->update();
}

void AppDelegate::imageBrowserSelectionDidChange(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    const QList<qint64> selection = m_ui->m_imageBrowser->selectionIndexes();
    if (selection.isEmpty())
        return;
    const qint64 lowest = *std::min_element(selection.cbegin(), selection.cend());
    if (lowest < 0 || lowest >= m_imgDataArray.size())
        return;
    m_selectedPhotoIndex = lowest;
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (canvas->textView())
        canvas->stopEditing();
    showPhotoOnCanvas(lowest);
    m_ui->m_btnOneToOneViewScale->setEnabled(true);
    m_ui->m_btnAdaptViewScale->setEnabled(true);
    canvas->initVariables();
    canvas->update();
    m_waterParamViewCtrl->watermarkParameterReset();
    setBtnWaterApplyToAllStatus();
    setImageWaterParameterControlStatus(false);
    setTextWaterParameterControlStatus(false);
    m_textTabViewCtrl->setWaterTextTableViewEnabled(true);
    m_imageTabViewCtrl->setBtnAddImgWaterEnabled(true);
    setBtnIncreaseViewAndDecreaseViewStatus();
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
    m_imgDataArray.clear();
    m_ui->m_imageBrowser->reloadData();
    setEnableStatus(false);
    setBtnViewScaleStatus(false);
    m_selectedPhotoIndex = -1;
    clearCanvas();
    setTextWaterParameterControlStatus(false);
    setImageWaterParameterControlStatus(false);
    m_ui->m_btnWaterApplyToAll->setEnabled(false);
    disableTemplateControls();
    m_isNeedSave = false;
}

void AppDelegate::setisNeedSaveOfAllPhoto()
{
    m_isNeedSave = std::any_of(m_imgDataArray.cbegin(), m_imgDataArray.cend(),
                               [](const std::shared_ptr<LMImageItemDataItem> &item) {
                                   return item && !item->arrWaterObj().isEmpty();
                               });
}
