#include "LMPanelCoordinator.h"

#include "LMCanvasGeometry.h"
#include "LMDisplayPhotoCache.h"
#include "LMEditingContext.h"
#include "LMFontManager.h"
#include "LMNeedsSavingFlag.h"
#include "LMPhotoDocument.h"
#include "LMPlacementGrid.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextLayout.h"
#include "LMTextTabViewController.h"
#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// The alpha of the foreground colour of the text's first character; 0 for a text without
// characters, opaque for a first character without a colour of its own (drawn black).
double foregroundAlphaOfText(const LMRichText &text)
{
    for (const LMRichText::Block &block : text.blocks()) {
        if (!block.fragments.isEmpty())
            return LMTextLayout::colorOf(block.fragments.first().format).alphaF();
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

LMPanelCoordinator::LMPanelCoordinator(LMEditingContext &context, LMNeedsSavingFlag &needsSaving, const Parts &parts,
                                       std::function<void()> updateActions)
    : m_context(context)
    , m_needsSaving(needsSaving)
    , m_parts(parts)
    , m_updateActions(std::move(updateActions))
{
    QObject::connect(&context, &LMEditingContext::shownPhotoChanged, parts.canvas, [this] {
        if (!m_context.shownPhoto())
            startOnShownPhoto();
    });
    QObject::connect(&context.document(), &LMPhotoDocument::changed, parts.canvas,
                     [this](const LMDocumentChange &change) { followDocument(change); });
}

void LMPanelCoordinator::followDocument(const LMDocumentChange &change)
{
    const std::shared_ptr<LMImageItemDataItem> shown = m_context.shownPhoto();
    if (change.isPhotoListChange() || (shown && change.photo == shown))
        m_parts.canvas->update();
    if (change.isPhotoListChange() || !shown || change.photo != shown)
        return;
    // A watermark added and picked (a template applied, a picture added) is shown as a
    // pick is, with its tab and controls.
    if (change.aspect == LMDocumentChange::Aspect::WatermarkMembership && change.added
        && change.watermarkIndex == m_context.pickedWatermarkIndex())
        refreshWaterParaPanel(change.watermarkIndex);
    else
        refreshAfterChange();
}

void LMPanelCoordinator::startOnShownPhoto()
{
    LMWaterEffectView *canvas = m_parts.canvas;
    if (canvas->textView())
        canvas->stopEditing();
    if (m_context.shownPhoto()) {
        // The canvas's display rendering decodes the shown photo once and keeps it; no
        // plain copy is decoded here, so the UI thread never pays a second full decode.
        canvas->setViewFrame();
        canvas->initVariables();
        canvas->update();
    } else {
        clearCanvas();
    }
    endParameterControls();
    m_updateActions();
}

void LMPanelCoordinator::clearCanvas()
{
    LMWaterEffectView *canvas = m_parts.canvas;
    canvas->initVariables();
    // The canvas shows no photo now: free the decoded one kept for its display.
    m_parts.displayCache->clear();
    canvas->setGeometry(QRect(QPoint(0, 0), m_parts.scrollView->viewport()->size()));
    canvas->update();
}

void LMPanelCoordinator::setNeedSaveToLMTextTabViewCtrl(bool needSave)
{
    m_needsSaving.set(needSave);
}

// The canvas as the two watermark tabs reach it.

QGraphicsView *LMPanelCoordinator::textViewToLMTextTabViewCtrl()
{
    return m_parts.canvas->textView();
}

QRectF LMPanelCoordinator::photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo)
{
    return m_parts.canvas->drawImageRectOfImageScale(photo);
}

void LMPanelCoordinator::initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize,
                                                                        const QRectF &photoDrawRect)
{
    m_parts.canvas->initWaterRectInViewAndPhoto(naturalSize, photoDrawRect);
}

void LMPanelCoordinator::refreshWaterParaPanel(qint64 index)
{
    m_context.setPickedWatermarkIndex(index);
    const std::shared_ptr<LMWatermarkBaseItem> watermark = m_context.pickedWatermark();
    if (!watermark) {
        showNeutralParameters();
        setTextWaterParameterControlStatus(false);
        setImageWaterParameterControlStatus(false);
        return;
    }
    const bool text = watermark->hasProperty(LMWatermarkProperty::Text);
    if (!text && !watermark->hasProperty(LMWatermarkProperty::Transparency)) {
        m_updateActions();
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
}

void LMPanelCoordinator::loadWaterParaPanel(const LMWatermarkBaseItem &watermark)
{
    // A text's transparency is its first character's alpha, a picture's its own.
    const std::optional<LMRichText> text = watermark.textValue();
    const std::optional<LMWatermarkValue> transparency = watermark.value(LMWatermarkProperty::Transparency);
    if (!text && !transparency)
        return;
    const LMShadow &shadow = watermark.photoShadow();
    m_parts.parameters->setWaterTranspSliderValue(text ? foregroundAlphaOfText(*text)
                                                       : std::get<double>(*transparency));
    m_parts.parameters->setWaterShadowColorValue(shadow.color);
    m_parts.parameters->setWaterShadowRadiusValue(shadow.blurRadius);
    m_parts.parameters->setWaterShadowXOffsetValue(shadow.offset.width());
    m_parts.parameters->setWaterShadowYOffsetValue(shadow.offset.height());
    m_parts.parameters->setWaterLocationValue(placedCellOf(watermark));
    // The font panel, also while open, shows the picked text's font; a picture has none.
    if (!text || !m_parts.textTab->showEditedFont())
        LMFontManager::sharedFontManager().setSelectedFont(QFont(), false);
}

int LMPanelCoordinator::placedCellOf(const LMWatermarkBaseItem &watermark) const
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_context.shownPhoto();
    if (!photo)
        return 0;
    const QRectF drawRect = m_parts.canvas->drawImageRectOfImageScale(*photo);
    const QRectF stored = watermark.waterInPhotoRect();
    for (int tag = 1; tag <= 9; ++tag) {
        const std::optional<LMPlacementGrid::Placement> placed =
            LMPlacementGrid::place(tag, drawRect, photo->photoSize(), watermark);
        if (placed && nearlySameRect(placed->photoSpaceRect, stored))
            return tag;
    }
    return 0;
}

void LMPanelCoordinator::showNeutralParameters()
{
    m_parts.parameters->watermarkParameterReset();
    LMFontManager::sharedFontManager().setSelectedFont(QFont(), false);
}

void LMPanelCoordinator::setParaCtrlStatus(const QString &command)
{
    if (command == QLatin1String("textwatermarkReset")) {
        showNeutralParameters();
        setTextWaterParameterControlStatus(false);
        m_needsSaving.setFromWatermarks();
    } else if (command == QLatin1String("imagewatermarkReset")) {
        showNeutralParameters();
        setImageWaterParameterControlStatus(false);
        m_needsSaving.setFromWatermarks();
    } else if (command == QLatin1String("textwatermarkParaCtrDisable")) {
        // Editing in place: the common parameters off, the font on.
        setTextWaterParameterControlStatus(false);
        m_textFontOnly = true;
    } else if (command == QLatin1String("btnIncreaseOrDecreaseStatus")) {
        // The zoom buttons follow the shown photo's scale.
    } else if (command == QLatin1String("isNeedSaveYES")) {
        m_needsSaving.set(true);
        m_textFontOnly = true;
    } else {
        return;
    }
    m_updateActions();
}

void LMPanelCoordinator::setTextWaterParameterControlStatus(bool enabled)
{
    m_textParameters = enabled;
    m_commonParameters = enabled;
    m_textFontOnly = false;
    m_updateActions();
}

void LMPanelCoordinator::setImageWaterParameterControlStatus(bool enabled)
{
    m_commonParameters = enabled;
    m_updateActions();
}

void LMPanelCoordinator::setTextWatermarkTabItemState()
{
    m_parts.tabs->setCurrentWidget(m_parts.textPage);
    m_parts.textTabButton->setChecked(true);
    m_parts.imageTabButton->setChecked(false);
}

void LMPanelCoordinator::setImageWatermarkTabItemState()
{
    m_parts.tabs->setCurrentWidget(m_parts.imagePage);
    m_parts.textTabButton->setChecked(false);
    m_parts.imageTabButton->setChecked(true);
}

void LMPanelCoordinator::setWatermarkInPhotoRect(const QRectF &canvasRect)
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_context.shownPhoto();
    if (!photo || !m_context.pickedWatermark())
        return;
    const QRectF drawRect = m_parts.canvas->drawImageRectOfImageScale(*photo);
    LMPhotoDocument &document = m_context.document();
    if (const std::optional<QRectF> rect = LMCanvasGeometry::viewToPhoto(canvasRect, drawRect, photo->photoSize()))
        document.undoStack()->push(new LMSetWatermarkValueCommand(document, photo, m_context.pickedWatermarkIndex(),
                                                                  LMSetWatermarkValueCommand::Property::Rect, *rect));
}

std::optional<QRectF> LMPanelCoordinator::placedWatermarkInViewRect(int tag) const
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_context.shownPhoto();
    const std::shared_ptr<LMWatermarkBaseItem> watermark = m_context.pickedWatermark();
    if (!photo || !watermark)
        return std::nullopt;
    const QRectF drawRect = m_parts.canvas->drawImageRectOfImageScale(*photo);
    const std::optional<LMPlacementGrid::Placement> placed =
        LMPlacementGrid::place(tag, drawRect, photo->photoSize(), *watermark);
    if (!placed)
        return std::nullopt;
    return placed->viewRect;
}

// Without a pick (the change took it away, or the pick ended before the change, as Undo
// ends it) the panels show their launch state, off.
void LMPanelCoordinator::refreshAfterChange()
{
    if (const std::shared_ptr<LMWatermarkBaseItem> watermark = m_context.pickedWatermark())
        loadWaterParaPanel(*watermark);
    else
        endParameterControls();
}

void LMPanelCoordinator::endParameterControls()
{
    m_context.setPickedWatermarkIndex(-1);
    m_commonParameters = false;
    m_textParameters = false;
    m_textFontOnly = false;
    showNeutralParameters();
}
