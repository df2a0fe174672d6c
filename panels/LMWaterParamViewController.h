#pragma once

#include "LMWaterParamViewCtrlDelegate.h"

#include <QColor>
#include <QWidget>

class QButtonGroup;
class LMColorWell;
class LMDoubleSlider;
namespace Ui { class LMWaterParamViewController; }

// The common parameters of the picked watermark: opacity, shadow colour, blur and offset,
// and the nine-position grid that snaps it into place. The controller enables, resets and
// loads the controls; the controls keep no copy of the watermark.
class LMWaterParamViewController : public QWidget
{
    Q_OBJECT

public:
    explicit LMWaterParamViewController(QWidget *parent = nullptr);
    ~LMWaterParamViewController() override;

    void setDelegate(LMWaterParamViewCtrlDelegate *delegate) { m_idDelegate = delegate; }
    LMWaterParamViewCtrlDelegate *delegate() const { return m_idDelegate; }

    // Opacity 1.0, shadow colour blue, blur and offsets 0; the grid keeps its cell.
    void watermarkParameterReset();
    void setCommonParameterControlStatus(bool enabled);

    void setWaterTranspSliderValue(double value);
    void setWaterShadowColorValue(const QColor &color);
    void setWaterShadowRadiusValue(double value);
    void setWaterShadowXOffsetValue(double value);
    void setWaterShadowYOffsetValue(double value);

    LMDoubleSlider *waterTranspSlider() const;
    LMColorWell *waterShadowColor() const;
    LMDoubleSlider *waterShadowRadiusSlider() const;
    LMDoubleSlider *waterShadowXOffsetSlider() const;
    LMDoubleSlider *waterShadowYOffsetSlider() const;
    // Nine checkable cells, ids 1 (top left) to 9 (bottom right).
    QButtonGroup *waterLocationMatrix() const { return m_waterLocationMatrix; }

private:
    std::unique_ptr<Ui::LMWaterParamViewController> m_ui;
    QButtonGroup *m_waterLocationMatrix = nullptr;
    LMWaterParamViewCtrlDelegate *m_idDelegate = nullptr;
};
