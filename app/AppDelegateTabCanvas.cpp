#include "AppDelegate.h"

#include "LMWaterEffectView.h"

// The canvas as the two watermark tabs reach it.

qint64 AppDelegate::editingWaterIndexToLMTextTabViewCtrl()
{
    return waterEffectView()->editingWaterIndex();
}

void AppDelegate::setEditingWaterIndexToLMTextTabViewCtrl(qint64 index)
{
    waterEffectView()->setEditingWaterIndex(index);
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
    return waterEffectView()->editingWaterIndex();
}

void AppDelegate::setEditingWaterIndexToLMImageTabViewCtrl(qint64 index)
{
    waterEffectView()->setEditingWaterIndex(index);
}

QRectF AppDelegate::photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo)
{
    return waterEffectView()->drawImageRectOfImageScale(photo);
}

void AppDelegate::initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect)
{
    waterEffectView()->initWaterRectInViewAndPhoto(naturalSize, photoDrawRect);
}
