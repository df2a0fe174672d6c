#include "LMActionState.h"

bool LMActionState::canZoomOut(double scale)
{
    return scale > double(0.2f);
}

bool LMActionState::canZoomIn(double scale)
{
    return !canZoomOut(scale) || scale < 2.0;
}

bool LMActionState::isReadable(const QSizeF &photoSize)
{
    return !photoSize.isEmpty();
}

LMActionState::Enabled LMActionState::enabled() const
{
    const bool photos = photoCount > 0;
    Enabled e;
    // A running save leaves the buttons behind its sheet and turns the menu items off.
    e.shareMenuItems = photos && !saveRunning;
    e.saveMenuItem = photos && !saveRunning;
    e.clearMenuItem = photos && !saveRunning;
    e.addMenuItems = !saveRunning;
    e.listButtons = photos;
    const bool zoomable = photoShown && shownReadable;
    e.zoomOut = zoomable && canZoomOut(shownScale);
    e.zoomIn = zoomable && canZoomIn(shownScale);
    e.oneToOneAndFit = zoomable;
    e.applyToAll = photoShown && shownWatermarkCount >= 1 && photoCount >= 2;
    e.commonParameters = commonParameters;
    e.saveToTextTemplate = textParameters;
    e.textFont = textParameters || textFontOnly;
    e.textTemplateTable = photoShown;
    e.applyTextTemplate = photoShown && textTemplateSelected;
    e.addImageWatermark = photoShown;
    e.applyImageTemplate = photoShown && imageTemplateSelected;
    e.deleteItem = photos && !saveRunning;
    e.selectAll = photos;
    e.newText = photoShown && shownReadable && !saveRunning;
    return e;
}
