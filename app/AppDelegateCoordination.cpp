#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMCanvasGeometry.h"
#include "LMFontManager.h"
#include "LMPlacementGrid.h"
#include "LMTextLayout.h"

#include "LMImageTabViewController.h"
#include "LMImageWatermarkItem.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextTabViewController.h"
#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// The alpha of the foreground colour of the text's first character; 0 for a text without
// characters, opaque for a first character without a colour of its own (drawn black).
double foregroundAlphaOfText(const QTextDocument *text)
{
    if (!text)
        return 0.0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            return LMTextLayout::colorOf(it.fragment().charFormat()).alphaF();
        }
    }
    return 0.0;
}

// Equal but for the rounding of the conversions to the view and back (a ten-thousandth of
// a photo pixel).
bool nearlySameRect(const QRectF &a, const QRectF &b)
{
    constexpr double kTolerance = 1e-4;
    return qAbs(a.left() - b.left()) < kTolerance && qAbs(a.top() - b.top()) < kTolerance
        && qAbs(a.right() - b.right()) < kTolerance && qAbs(a.bottom() - b.bottom()) < kTolerance;
}

} // namespace

std::shared_ptr<LMWatermarkBaseItem> AppDelegate::watermarkBaseItem() const
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    if (m_document.isEmpty() || !photo)
        return nullptr;
    const qint64 editing = m_editingContext.pickedWatermarkIndex();
    const LMWatermarkList &watermarks = photo->arrWaterObj();
    if (editing < 0 || editing >= watermarks.size())
        return nullptr;
    return watermarks.at(editing);
}

void AppDelegate::refreshWaterParaPanel(qint64 index)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    if (index < 0 || !photo || index >= photo->arrWaterObj().size()) {
        showNeutralParameters();
        setTextWaterParameterControlStatus(false);
        setImageWaterParameterControlStatus(false);
        setBtnWaterApplyToAllStatus();
        return;
    }
    const std::shared_ptr<LMWatermarkBaseItem> watermark = photo->arrWaterObj().at(index);
    const auto *text = dynamic_cast<const LMTextWatermarkItem *>(watermark.get());
    const auto *image = dynamic_cast<const LMImageWatermarkItem *>(watermark.get());
    if (!text && !image) {
        setBtnWaterApplyToAllStatus();
        return;
    }
    loadWaterParaPanel(*watermark);
    if (text) {
        setTextWatermarkTabItemState();
        setTextWaterParameterControlStatus(true);
    } else {
        setImageWatermarkTabItemState();
        // The text tab's buttons act on a picked text only: a text picked before leaves them on.
        setTextWaterParameterControlStatus(false);
        setImageWaterParameterControlStatus(true);
    }
    setBtnWaterApplyToAllStatus();
}

void AppDelegate::loadWaterParaPanel(const LMWatermarkBaseItem &watermark)
{
    const auto *text = dynamic_cast<const LMTextWatermarkItem *>(&watermark);
    const auto *image = dynamic_cast<const LMImageWatermarkItem *>(&watermark);
    if (!text && !image)
        return;
    const LMShadow &shadow = watermark.photoShadow();
    m_waterParamViewCtrl->setWaterTranspSliderValue(text ? foregroundAlphaOfText(text->textStorage())
                                                         : image->transparency());
    m_waterParamViewCtrl->setWaterShadowColorValue(shadow.color);
    m_waterParamViewCtrl->setWaterShadowRadiusValue(shadow.blurRadius);
    m_waterParamViewCtrl->setWaterShadowXOffsetValue(shadow.offset.width());
    m_waterParamViewCtrl->setWaterShadowYOffsetValue(shadow.offset.height());
    m_waterParamViewCtrl->setWaterLocationValue(placedCellOf(watermark));
    // The font panel, also while open, shows the picked text's font; a picture has none.
    if (!text || !m_textTabViewCtrl->showEditedFont())
        LMFontManager::sharedFontManager().setSelectedFont(QFont(), false);
}

int AppDelegate::placedCellOf(const LMWatermarkBaseItem &watermark) const
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    if (!photo)
        return 0;
    const QRectF drawRect = m_ui->m_waterBrowseView->drawImageRectOfImageScale(*photo);
    const QRectF stored = watermark.waterInPhotoRect();
    for (int tag = 1; tag <= 9; ++tag) {
        const std::optional<LMPlacementGrid::Placement> placed =
            LMPlacementGrid::place(tag, drawRect, photo->photoSize(), stored);
        if (placed && nearlySameRect(placed->photoSpaceRect, stored))
            return tag;
    }
    return 0;
}

void AppDelegate::showNeutralParameters()
{
    m_waterParamViewCtrl->watermarkParameterReset();
    LMFontManager::sharedFontManager().setSelectedFont(QFont(), false);
}

void AppDelegate::setParaCtrlStatus(const QString &command)
{
    if (command == QLatin1String("textwatermarkReset")) {
        showNeutralParameters();
        setTextWaterParameterControlStatus(false);
        setBtnWaterApplyToAllStatus();
        setIsNeedSaveOfAllPhoto();
    } else if (command == QLatin1String("imagewatermarkReset")) {
        showNeutralParameters();
        setImageWaterParameterControlStatus(false);
        setBtnWaterApplyToAllStatus();
        setIsNeedSaveOfAllPhoto();
    } else if (command == QLatin1String("textwatermarkParaCtrDisable")) {
        // Editing in place: the common parameters off, the font on.
        setTextWaterParameterControlStatus(false);
        m_textFontOnly = true;
        updateActions();
    } else if (command == QLatin1String("btnIncreaseOrDecreaseStatus")) {
        setBtnIncreaseViewAndDecreaseViewStatus();
    } else if (command == QLatin1String("isNeedSaveYES")) {
        setNeedsSaving(true);
        m_textFontOnly = true;
        updateActions();
    }
}

void AppDelegate::setWatermarkInPhotoRect(const QRectF &canvasRect)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    const std::shared_ptr<LMWatermarkBaseItem> watermark = watermarkBaseItem();
    if (!photo || !watermark)
        return;
    const QRectF drawRect = m_ui->m_waterBrowseView->drawImageRectOfImageScale(*photo);
    if (const std::optional<QRectF> rect = LMCanvasGeometry::viewToPhoto(canvasRect, drawRect, photo->photoSize()))
        m_document.undoStack()->push(new LMSetWatermarkValueCommand(m_document, photo,
                                                                    m_editingContext.pickedWatermarkIndex(),
                                                                    LMSetWatermarkValueCommand::Property::Rect, *rect));
}

bool AppDelegate::isTextEditingToWaterParamViewCtrl()
{
    return m_ui->m_waterBrowseView->textView() != nullptr;
}

void AppDelegate::stopEditingToWaterParamViewCtrl()
{
    m_ui->m_waterBrowseView->stopEditing();
}

std::optional<QRectF> AppDelegate::placedWatermarkInViewRectToWaterParamViewCtrl(int tag)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    const std::shared_ptr<LMWatermarkBaseItem> watermark = watermarkBaseItem();
    if (!photo || !watermark)
        return std::nullopt;
    const QRectF drawRect = m_ui->m_waterBrowseView->drawImageRectOfImageScale(*photo);
    const std::optional<LMPlacementGrid::Placement> placed =
        LMPlacementGrid::place(tag, drawRect, photo->photoSize(), watermark->waterInPhotoRect());
    if (!placed)
        return std::nullopt;
    return placed->viewRect;
}

void AppDelegate::setViewFrameType(int tag)
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    if (!photo)
        return;
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    const double scale = photo->imageScaleValue();
    switch (tag) {
    case 1:
        photo->setIsAdaptViewFrame(false);
        if (scale >= double(0.2f))
            photo->setImageScaleValue(scale - 0.08);
        break;
    case 2:
        photo->setIsAdaptViewFrame(false);
        if (scale <= 2.0)
            photo->setImageScaleValue(scale + 0.08);
        break;
    case 3:
        photo->setIsAdaptViewFrame(false);
        photo->setImageScaleValue(1.0);
        break;
    case 4:
        photo->setIsAdaptViewFrame(true);
        canvas->setAdaptViewFrameImageScale(*photo);
        break;
    default:
        break;
    }
    canvas->setViewFrame();
    canvas->setScaleFromPhotoRect(*photo);
    canvas->update();
    updateActions();
}

void AppDelegate::selectTextWaterTabViewItem()
{
    setTextWatermarkTabItemState();
}

void AppDelegate::selectImageWaterTabViewItem()
{
    setImageWatermarkTabItemState();
}
