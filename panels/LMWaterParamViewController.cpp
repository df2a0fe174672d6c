#include "LMWaterParamViewController.h"
#include "ui_LMWaterParamViewController.h"

#include <QButtonGroup>

LMWaterParamViewController::LMWaterParamViewController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMWaterParamViewController>())
{
    m_ui->setupUi(this);
    m_ui->m_waterTranspSlider->setDoubleRange(0.0, 1.0, 100);
    m_ui->m_waterShadowRadiusSlider->setDoubleRange(0.0, 100.0, 200);
    m_ui->m_waterShadowXOffsetSlider->setDoubleRange(-100.0, 100.0, 400);
    m_ui->m_waterShadowYOffsetSlider->setDoubleRange(-100.0, 100.0, 400);

    m_waterLocationMatrix = new QButtonGroup(this);
    m_waterLocationMatrix->setExclusive(true);
    const QList<QToolButton *> cells = {m_ui->m_positionCell1, m_ui->m_positionCell2, m_ui->m_positionCell3,
                                        m_ui->m_positionCell4, m_ui->m_positionCell5, m_ui->m_positionCell6,
                                        m_ui->m_positionCell7, m_ui->m_positionCell8, m_ui->m_positionCell9};
    for (int tag = 1; tag <= cells.size(); ++tag)
        m_waterLocationMatrix->addButton(cells[tag - 1], tag);
    watermarkParameterReset();
}

LMWaterParamViewController::~LMWaterParamViewController() = default;

void LMWaterParamViewController::watermarkParameterReset()
{
    setWaterTranspSliderValue(1.0);
    setWaterShadowColorValue(QColor::fromRgbF(0.0f, 0.0f, 1.0f, 1.0f));
    setWaterShadowRadiusValue(0.0);
    setWaterShadowXOffsetValue(0.0);
    setWaterShadowYOffsetValue(0.0);
}

void LMWaterParamViewController::setCommonParameterControlStatus(bool enabled)
{
    m_ui->m_waterTranspSlider->setEnabled(enabled);
    m_ui->m_waterShadowColor->setEnabled(enabled);
    m_ui->m_waterShadowRadiusSlider->setEnabled(enabled);
    m_ui->m_waterShadowYOffsetSlider->setEnabled(enabled);
    m_ui->m_waterShadowXOffsetSlider->setEnabled(enabled);
    m_ui->m_waterLocationGrid->setEnabled(enabled);
}

void LMWaterParamViewController::setWaterTranspSliderValue(double value)
{
    m_ui->m_waterTranspSlider->setDoubleValue(value);
}

void LMWaterParamViewController::setWaterShadowColorValue(const QColor &color)
{
    m_ui->m_waterShadowColor->setColor(color);
}

void LMWaterParamViewController::setWaterShadowRadiusValue(double value)
{
    m_ui->m_waterShadowRadiusSlider->setDoubleValue(value);
}

void LMWaterParamViewController::setWaterShadowXOffsetValue(double value)
{
    m_ui->m_waterShadowXOffsetSlider->setDoubleValue(value);
}

void LMWaterParamViewController::setWaterShadowYOffsetValue(double value)
{
    m_ui->m_waterShadowYOffsetSlider->setDoubleValue(value);
}

LMDoubleSlider *LMWaterParamViewController::waterTranspSlider() const { return m_ui->m_waterTranspSlider; }
LMColorWell *LMWaterParamViewController::waterShadowColor() const { return m_ui->m_waterShadowColor; }
LMDoubleSlider *LMWaterParamViewController::waterShadowRadiusSlider() const { return m_ui->m_waterShadowRadiusSlider; }
LMDoubleSlider *LMWaterParamViewController::waterShadowXOffsetSlider() const { return m_ui->m_waterShadowXOffsetSlider; }
LMDoubleSlider *LMWaterParamViewController::waterShadowYOffsetSlider() const { return m_ui->m_waterShadowYOffsetSlider; }
