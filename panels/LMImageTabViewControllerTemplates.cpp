#include "LMImageTabViewController.h"

#include "LMEditingContext.h"
#include "ui_LMImageTabViewController.h"

#include "LMDialogs.h"
#include "LMImageIO.h"
#include "LMImageWaterTemplateTipView.h"
#include "LMImageWatermarkItem.h"
#include "LMInsertWatermarkCommand.h"
#include "LMPhotoDocument.h"
#include "LMPublicResource.h"
#include "LMRowContextMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

// Picture watermarks from files, and the image templates every added picture becomes.

void LMImageTabViewController::setUpTemplateBrowser()
{
    LMImageBrowserView *browser = m_ui->m_waterImageBrowser;
    m_ui->m_btnApplyImageTemplate->setEnabled(false);
    m_ui->m_btnAddImgWater->setEnabled(false);
    browser->setDataSource(this);
    browser->setDelegate(this);
    browser->setAllowsReordering(false);
    browser->setAllowsMultipleSelection(false);
    new LMRowContextMenu(browser, QStringLiteral("m_imageTemplateContextMenu"), [this, browser](QMenu &menu) {
        QAction *remove = menu.addAction(tr("Delete Template"), this, [this, browser] {
            imageBrowserRemoveItemsAtIndexes(browser, browser->selectionIndexes());
        });
        remove->setToolTip(tr("Delete the selected image template, as the Delete key does"));
    });
    browser->reloadData();
    showBrowserOrTips();
    connect(m_ui->m_btnAddImgWater, &QPushButton::clicked, this, &LMImageTabViewController::addImageWater);
    connect(m_ui->m_btnApplyImageTemplate, &QPushButton::clicked, this,
            &LMImageTabViewController::applyImageWaterTemplate);
}

LMImageWaterTemplateTipView *LMImageTabViewController::imageWaterTemplateTips() const
{
    return m_ui->m_imageWaterTemplateTips;
}

void LMImageTabViewController::setImageWaterTemplateScrollviewHidden(bool hidden)
{
    m_ui->m_waterImageBrowser->setHidden(hidden);
}

void LMImageTabViewController::setImageWaterTemplateTipsHidden(bool hidden)
{
    m_ui->m_imageWaterTemplateTips->setHidden(hidden);
}

void LMImageTabViewController::showBrowserOrTips()
{
    const bool none = m_waterImgDataArray.isEmpty();
    setImageWaterTemplateScrollviewHidden(none);
    setImageWaterTemplateTipsHidden(!none);
}

std::shared_ptr<LMImageWatermarkItem> LMImageTabViewController::imageWatermarkItemClone(const LMImageWatermarkItem &source)
{
    auto clone = std::make_shared<LMImageWatermarkItem>();
    clone->setPhotoShadow(source.photoShadow());
    clone->setPhotoRotDegree(source.photoRotDegree());
    clone->setTransparency(source.transparency());
    clone->setWaterInPhotoRect(source.waterInPhotoRect());
    clone->setImagePath(source.imagePath());
    clone->setImage(source.image());
    return clone;
}

void LMImageTabViewController::addImageWater()
{
    LMDialogs::instance().beginOpenFile(window(), LMPublicResource::supportTypes(), [this](int result, QStringList paths) {
        if (result != LMDialogs::PanelOK)
            return;
        for (const QString &path : paths)
            addImageWaterFromPath(path);
    });
}

bool LMImageTabViewController::addImageWaterFromPath(const QString &path)
{
    if (!m_idDelegate || !m_context || !m_context->shownPhoto())
        return false;
    const QImage picture = LMImageIO::decode(path);
    // A picture that cannot be decoded has no size to place it by.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    auto watermark = std::make_shared<LMImageWatermarkItem>();
    watermark->setImagePath(path);
    watermark->setImage(picture);
    insertPickedImageWater(watermark, tr("Add Image Watermark"));
    addToImageWaterTemplate();
    return true;
}

void LMImageTabViewController::insertPickedImageWater(const std::shared_ptr<LMImageWatermarkItem> &watermark,
                                                      const QString &undoText)
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    LMPhotoDocument *document = &m_context->document();
    if (!photo)
        return;
    const qint64 index = photo->arrWaterObj().size();
    QUndoStack *undo = document->undoStack();
    undo->beginMacro(undoText);
    m_context->setPickedWatermarkIndex(index);
    undo->push(new LMInsertWatermarkCommand(*document, photo, index, watermark));
    const QRectF drawRect = m_idDelegate->photoDrawRectToLMImageTabViewCtrl(*photo);
    m_idDelegate->initWaterRectInViewAndPhotoToLMImageTabViewCtrl(QSizeF(watermark->image().size()), drawRect);
    undo->endMacro();
    m_idDelegate->setNeedSaveToLMImageTabViewCtrl(true);
    m_idDelegate->refreshWaterParaToLMImageTabViewCtrl(index);
    m_idDelegate->setBtnApplyToAllStatusToLMImageTabViewCtrl();
}

void LMImageTabViewController::addToImageWaterTemplate()
{
    if (!m_context)
        return;
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    const qint64 editing = m_context->pickedWatermarkIndex();
    if (!photo || editing < 0 || editing >= photo->arrWaterObj().size())
        return;
    const auto *edited = dynamic_cast<const LMImageWatermarkItem *>(photo->arrWaterObj().at(editing).get());
    if (!edited)
        return;
    const std::shared_ptr<LMImageWatermarkItem> copy = imageWatermarkItemClone(*edited);
    const QString folder = LMImageWaterTemplateItem::templateFolderPath();
    // Without the folder, or when the copy fails, the template keeps the picture where it is.
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString name = LMImageWaterTemplateItem::freeTemplateName(folder, QFileInfo(copy->imagePath()).fileName());
        const QString target = QDir(folder).filePath(name);
        if (QFile::copy(copy->imagePath(), target))
            copy->setImagePath(target);
    }
    m_waterImgDataArray.append(std::make_shared<LMImageWaterTemplateItem>(copy->imagePath()));
    showBrowserOrTips();
    m_ui->m_waterImageBrowser->reloadData();
}

void LMImageTabViewController::applyImageWaterTemplate()
{
    if (!m_idDelegate || !m_context || m_ImageWaterTemplateIndex < 0
        || m_ImageWaterTemplateIndex >= m_waterImgDataArray.size())
        return;
    if (!m_context->shownPhoto())
        return;
    const QString templatePath = m_waterImgDataArray.at(m_ImageWaterTemplateIndex)->watermarkPath();
    LMImageWatermarkItem fresh;
    fresh.setImagePath(templatePath);
    fresh.setImage(LMImageIO::decode(templatePath));
    if (fresh.image().isNull())
        return;
    const std::shared_ptr<LMImageWatermarkItem> copy = imageWatermarkItemClone(fresh);
    const QString folder = LMImageWaterTemplateItem::temporaryFolderPath();
    if (!folder.isEmpty() && QDir().mkpath(folder)) {
        const QString target = QDir(folder).filePath(QFileInfo(templatePath).fileName());
        // A copy made earlier in the run is used as it is.
        if (QFileInfo::exists(target) || QFile::copy(templatePath, target))
            copy->setImagePath(target);
    }
    insertPickedImageWater(copy, tr("Apply Template"));
}

qint64 LMImageTabViewController::numberOfItemsInImageBrowser(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    return m_waterImgDataArray.size();
}

std::shared_ptr<LMImageBrowserItem> LMImageTabViewController::imageBrowserItemAtIndex(LMImageBrowserView *browser,
                                                                                   qint64 index)
{
    Q_UNUSED(browser);
    if (index < 0 || index >= m_waterImgDataArray.size())
        return nullptr;
    return m_waterImgDataArray.at(index);
}

qint64 LMImageTabViewController::imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser,
                                                                             const QList<qint64> &indexes,
                                                                             QMimeData *pasteboard)
{
    Q_UNUSED(browser);
    Q_UNUSED(indexes);
    Q_UNUSED(pasteboard);
    return 0;
}

bool LMImageTabViewController::removeTemplateFile(const QString &path)
{
    // A template that refers to a file elsewhere (the user's own picture) leaves it alone.
    if (!LMImageWaterTemplateItem::isInTemplateFolder(path))
        return true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

void LMImageTabViewController::imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
{
    QList<qint64> selected = browser->selectionIndexes();
    Q_UNUSED(indexes);
    std::sort(selected.begin(), selected.end(), std::greater<>());
    for (const qint64 index : selected) {
        if (index < 0 || index >= m_waterImgDataArray.size())
            continue;
        if (!removeTemplateFile(m_waterImgDataArray.at(index)->watermarkPath()))
            continue;
        m_waterImgDataArray.removeAt(index);
        showBrowserOrTips();
    }
    browser->reloadData();
}

void LMImageTabViewController::imageBrowserSelectionDidChange(LMImageBrowserView *browser)
{
    const QList<qint64> selected = browser->selectionIndexes();
    if (selected.isEmpty()) {
        m_ImageWaterTemplateIndex = -1;
        m_ui->m_btnApplyImageTemplate->setEnabled(false);
        return;
    }
    if (m_context && m_context->shownPhoto()) {
        m_ImageWaterTemplateIndex = selected.first();
        m_ui->m_btnApplyImageTemplate->setEnabled(true);
    }
}
