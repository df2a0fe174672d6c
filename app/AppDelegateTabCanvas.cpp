#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMWaterEffectView.h"

// The canvas's wiring, and the canvas as the two watermark tabs reach it.

void AppDelegate::connectCanvas()
{
    LMWaterEffectView *canvas = waterEffectView();
    canvas->setDelegate(this);
    canvas->setEditingContext(&m_editingContext);
    canvas->setDisplayPhotoCache(&m_displayPhotoCache);
    connect(canvas, &LMWaterEffectView::photoReadabilityChanged, this, [this] {
        updateActions();
        updateStatusBar();
    });
    connect(&m_editingContext, &LMEditingContext::shownPhotoChanged, this, &AppDelegate::showPhotoOfEditingContext);
}

void AppDelegate::setSelectedPhotoIndex(qint64 index)
{
    m_selectedPhotoIndex = index;
    m_editingContext.setShownPhotoIndex(index);
}

// A step undone or redone on a photo not shown shows it, as selecting it in the strip does.
void AppDelegate::showPhotoOfEditingContext()
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_editingContext.shownPhoto();
    const qint64 index = m_document.photos().indexOf(photo);
    if (index < 0 || photo == shownPhoto())
        return;
    m_ui->m_imageBrowser->setSelectionIndexes({index}, false);
    imageBrowserSelectionDidChange(m_ui->m_imageBrowser);
}

qint64 AppDelegate::editingWaterIndexToLMTextTabViewCtrl()
{
    return m_editingContext.pickedWatermarkIndex();
}

void AppDelegate::setEditingWaterIndexToLMTextTabViewCtrl(qint64 index)
{
    m_editingContext.setPickedWatermarkIndex(index);
}

bool AppDelegate::isTextEditingToLMTextTabViewCtrl()
{
    return waterEffectView()->textView() != nullptr;
}

void AppDelegate::stopEditingToLMTextTabViewCtrl()
{
    waterEffectView()->stopEditing();
}

QGraphicsView *AppDelegate::textViewToLMTextTabViewCtrl()
{
    return waterEffectView()->textView();
}

qint64 AppDelegate::editingWaterIndexToLMImageTabViewCtrl()
{
    return m_editingContext.pickedWatermarkIndex();
}

void AppDelegate::setEditingWaterIndexToLMImageTabViewCtrl(qint64 index)
{
    m_editingContext.setPickedWatermarkIndex(index);
}

QRectF AppDelegate::photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo)
{
    return waterEffectView()->drawImageRectOfImageScale(photo);
}

void AppDelegate::initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect)
{
    waterEffectView()->initWaterRectInViewAndPhoto(naturalSize, photoDrawRect);
}
