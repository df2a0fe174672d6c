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
#include "LMTemplateApplication.h"

#include <QMenu>
#include <QPushButton>

// Picture watermarks from files, and the image templates every added picture becomes.

void LMImageTabViewController::setUpTemplateBrowser()
{
    LMImageBrowserView *browser = m_ui->m_waterImageBrowser;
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
    connect(&m_templates, &LMImageTemplateStore::changed, this, [this] {
        showBrowserOrTips();
        m_ui->m_waterImageBrowser->reloadData();
    });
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
    const bool none = m_templates.templates().isEmpty();
    setImageWaterTemplateScrollviewHidden(none);
    setImageWaterTemplateTipsHidden(!none);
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
}

void LMImageTabViewController::addToImageWaterTemplate()
{
    if (!m_context)
        return;
    const std::shared_ptr<LMImageItemDataItem> photo = m_context->shownPhoto();
    const qint64 editing = m_context->pickedWatermarkIndex();
    if (!photo || editing < 0 || editing >= photo->arrWaterObj().size())
        return;
    if (const auto *edited = dynamic_cast<const LMImageWatermarkItem *>(photo->arrWaterObj().at(editing).get()))
        m_templates.addTemplate(edited->imagePath());
}

void LMImageTabViewController::applyImageWaterTemplate()
{
    if (!m_idDelegate || !m_context || m_ImageWaterTemplateIndex < 0 || m_ImageWaterTemplateIndex >= m_templates.count())
        return;
    if (!m_context->shownPhoto())
        return;
    const LMImageWaterTemplateItem &entry = *m_templates.templates().at(m_ImageWaterTemplateIndex);
    if (const std::shared_ptr<LMImageWatermarkItem> watermark = LMTemplateApplication::imageTemplateWatermark(entry))
        insertPickedImageWater(watermark, tr("Apply Template"));
}

qint64 LMImageTabViewController::numberOfItemsInImageBrowser(LMImageBrowserView *browser)
{
    Q_UNUSED(browser);
    return m_templates.templates().size();
}

std::shared_ptr<LMImageBrowserItem> LMImageTabViewController::imageBrowserItemAtIndex(LMImageBrowserView *browser,
                                                                                   qint64 index)
{
    Q_UNUSED(browser);
    if (index < 0 || index >= m_templates.templates().size())
        return nullptr;
    return m_templates.templates().at(index);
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

void LMImageTabViewController::imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes)
{
    QList<qint64> selected = browser->selectionIndexes();
    Q_UNUSED(indexes);
    std::sort(selected.begin(), selected.end(), std::greater<>());
    for (const qint64 index : selected)
        m_templates.removeTemplate(index);
    browser->reloadData();
}

void LMImageTabViewController::imageBrowserSelectionDidChange(LMImageBrowserView *browser)
{
    const QList<qint64> selected = browser->selectionIndexes();
    // A template is chosen only while there is a photo to put it on.
    const bool chosen = !selected.isEmpty() && m_context && m_context->shownPhoto();
    m_ImageWaterTemplateIndex = chosen ? selected.first() : -1;
    emit templateSelectionChanged();
}
