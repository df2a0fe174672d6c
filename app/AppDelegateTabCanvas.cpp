#include "AppDelegate.h"

#include "LMWaterEffectView.h"

// The canvas as the two watermark tabs reach it.

QGraphicsView *AppDelegate::textViewToLMTextTabViewCtrl()
{
    return waterEffectView()->textView();
}

QRectF AppDelegate::photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo)
{
    return waterEffectView()->drawImageRectOfImageScale(photo);
}

void AppDelegate::initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect)
{
    waterEffectView()->initWaterRectInViewAndPhoto(naturalSize, photoDrawRect);
}
