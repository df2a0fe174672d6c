#pragma once

#include "LMImageTabViewControllerDelegate.h"
#include "LMTextTabViewControllerDelegate.h"
#include "LMWaterParamViewCtrlDelegate.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LMDisplayPhotoCache;
class LMEditingContext;
class LMNeedsSavingFlag;
struct LMDocumentChange;
class LMTextTabViewController;
class LMWaterEffectView;
class LMWaterParamViewController;
class LMWatermarkBaseItem;
class QAbstractButton;
class QScrollArea;
class QTabWidget;
class QWidget;

// The canvas and the panels follow what is shown and picked: the photo chosen starts the
// canvas afresh; the picked watermark's values are loaded into the parameter panel and the
// font panel, its tab shown and its parameter controls on; the launch state with none. It
// records which parameter controls are on for LMActionState, answers the canvas's commands
// and is the delegate of the three panels (the grid's placement, the canvas's part for the
// tabs, their notices).
class LMPanelCoordinator : public LMWaterParamViewCtrlDelegate,
                           public LMTextTabViewControllerDelegate,
                           public LMImageTabViewControllerDelegate
{
public:
    struct Parts {
        LMWaterParamViewController *parameters = nullptr;
        LMTextTabViewController *textTab = nullptr;
        LMWaterEffectView *canvas = nullptr;
        QTabWidget *tabs = nullptr;
        QWidget *textPage = nullptr;
        QWidget *imagePage = nullptr;
        QAbstractButton *textTabButton = nullptr;
        QAbstractButton *imageTabButton = nullptr;
        QScrollArea *scrollView = nullptr;
        LMDisplayPhotoCache *displayCache = nullptr;
    };

    // updateActions sets every enabled state anew from what is recorded here.
    LMPanelCoordinator(LMEditingContext &context, LMNeedsSavingFlag &needsSaving, const Parts &parts,
                       std::function<void()> updateActions);

    bool commonParameters() const { return m_commonParameters; }
    bool textParameters() const { return m_textParameters; }
    bool textFontOnly() const { return m_textFontOnly; }

    // Picks the watermark at index on the shown photo (-1: none) and loads the panels.
    void refreshWaterParaPanel(qint64 index);
    void setParaCtrlStatus(const QString &command);
    void setTextWaterParameterControlStatus(bool enabled);
    void setImageWaterParameterControlStatus(bool enabled);
    void setTextWatermarkTabItemState();
    void setImageWatermarkTabItemState();
    // The grid's rectangle in canvas coordinates, stored into the picked watermark as an edit.
    void setWatermarkInPhotoRect(const QRectF &canvasRect);
    // The picked watermark's view rectangle placed by the grid cell tag; none without a pick.
    std::optional<QRectF> placedWatermarkInViewRect(int tag) const;
    // After a change of the shown photo's watermarks: the pick's values, or the launch state.
    void refreshAfterChange();
    // Nothing is picked: the parameter controls go off and show their launch values.
    void endParameterControls();
    // The strip chose a photo, or the shown one left the list: the canvas and the panels
    // start afresh on what is shown now.
    void startOnShownPhoto();

    // LMWaterParamViewCtrlDelegate
    void setWatermarkInPhotoRectToWaterParamViewCtrl(const QRectF &rect) override { setWatermarkInPhotoRect(rect); }
    std::optional<QRectF> placedWatermarkInViewRectToWaterParamViewCtrl(int tag) override
    {
        return placedWatermarkInViewRect(tag);
    }
    // LMTextTabViewControllerDelegate
    void setNeedSaveToLMTextTabViewCtrl(bool needSave) override;
    void refreshWaterParaToLMTextTabViewCtrl(qint64 index) override { refreshWaterParaPanel(index); }
    void setBtnApplyToAllStatusToLMTextTabViewCtrl() override { m_updateActions(); }
    QGraphicsView *textViewToLMTextTabViewCtrl() override;
    // LMImageTabViewControllerDelegate
    void setNeedSaveToLMImageTabViewCtrl(bool needSave) override { setNeedSaveToLMTextTabViewCtrl(needSave); }
    void refreshWaterParaToLMImageTabViewCtrl(qint64 index) override { refreshWaterParaPanel(index); }
    void setBtnApplyToAllStatusToLMImageTabViewCtrl() override { m_updateActions(); }
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo) override;
    void initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect) override;

private:
    // Repaints and reloads the panels when the change is the shown photo's.
    void followDocument(const LMDocumentChange &change);
    void clearCanvas();
    // Loads the watermark's values into the parameter panel; writes nothing back.
    void loadWaterParaPanel(const LMWatermarkBaseItem &watermark);
    // The grid cell whose placement is where the watermark sits on the shown photo, 0 for none.
    int placedCellOf(const LMWatermarkBaseItem &watermark) const;
    // The parameter panel and the font panel as at launch; writes nothing back.
    void showNeutralParameters();

    LMEditingContext &m_context;
    LMNeedsSavingFlag &m_needsSaving;
    Parts m_parts;
    std::function<void()> m_updateActions;
    bool m_commonParameters = false;
    bool m_textParameters = false;
    // A text is edited in place: its font can change while the other parameters are off.
    bool m_textFontOnly = false;
};
