#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMCanvasEditTool.h"
#include "LMGestureCommand.h"
#include "LMInPlaceTyping.h"
#include "LMInsertWatermarkCommand.h"
#include "LMPanelCoordinator.h"
#include "LMStatusBar.h"
#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"

#include <QFileInfo>

// The canvas and the panels as the application's operations reach them.

std::shared_ptr<LMWatermarkBaseItem> AppDelegate::watermarkBaseItem() const
{
    return m_context.pickedWatermark();
}

void AppDelegate::refreshWaterParaPanel(qint64 index)
{
    m_panels->refreshWaterParaPanel(index);
}

void AppDelegate::setParaCtrlStatus(const QString &command)
{
    m_panels->setParaCtrlStatus(command);
}

void AppDelegate::setWatermarkInPhotoRect(const QRectF &canvasRect)
{
    m_panels->setWatermarkInPhotoRect(canvasRect);
}

void AppDelegate::setTextWaterParameterControlStatus(bool enabled)
{
    m_panels->setTextWaterParameterControlStatus(enabled);
}

void AppDelegate::setImageWaterParameterControlStatus(bool enabled)
{
    m_panels->setImageWaterParameterControlStatus(enabled);
}

void AppDelegate::setTextWatermarkTabItemState()
{
    m_panels->setTextWatermarkTabItemState();
}

void AppDelegate::setImageWatermarkTabItemState()
{
    m_panels->setImageWatermarkTabItemState();
}

void AppDelegate::selectTextWaterTabViewItem()
{
    setTextWatermarkTabItemState();
}

void AppDelegate::selectImageWaterTabViewItem()
{
    setImageWatermarkTabItemState();
}

void AppDelegate::setIsNeedSaveOfAllPhoto()
{
    m_needsSaving.setFromWatermarks();
}

void AppDelegate::updateStatusBar()
{
    LMStatusBar::State state;
    state.photoCount = m_document.count();
    state.selectedCount = m_ui->m_imageBrowser->selectionIndexes().size();
    if (const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto()) {
        state.shownName = QFileInfo(photo->pathFile()).fileName();
        state.pixelSize = photo->photoSize().toSize();
        state.readable = isShownPhotoReadable();
        state.fileGone = !state.readable && !QFileInfo::exists(photo->pathFile());
        state.zoom = photo->imageScaleValue();
    }
    m_ui->m_statusBar->showState(state);
    showWindowTitle(state.shownName);
}

void AppDelegate::newTextWatermark()
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    if (!photo || !isShownPhotoReadable())
        return;
    canvas->stopEditing();
    selectTextWaterTabViewItem();
    const QRectF area = canvas->drawImageRectOfImageScale(*photo);
    if (area.isEmpty())
        return;
    // Room for a line of the editor's default size; the frame grows with what is typed.
    const QSizeF size(std::min(area.width(), 320.0), std::min(area.height(), 40.0));
    const QRectF frame(area.center() - QPointF(size.width() / 2.0, size.height() / 2.0), size);
    LMCanvasEditTool &tool = canvas->editTool();
    const qint64 index = photo->arrWaterObj().size();
    // Picked before it goes in, so that the change loads its values into the panels.
    m_context.setPickedWatermarkIndex(index);
    tool.pushGesture(tr("New Text"), LMCanvasEditTool::newGestureNumber(), photo, [&](LMGestureCommand &step) {
        step.addStep(new LMInsertWatermarkCommand(m_document, photo, index, std::make_shared<LMTextWatermarkItem>()));
        step.addStep(tool.rectStep(photo, index, frame, 0));
    });
    tool.typing().open(frame);
}

void AppDelegate::showWindowTitle(const QString &shownName)
{
    // [*] is where Qt marks unsaved work (setWindowModified).
    const QString application = tr("Tessivo Lumora");
    m_lumoraWnd->setWindowTitle(shownName.isEmpty() ? application + QStringLiteral("[*]")
                                                    : tr("%1[*] — %2").arg(shownName, application));
    m_lumoraWnd->setWindowModified(m_needsSaving.isOn());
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
