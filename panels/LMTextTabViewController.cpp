#include "LMTextTabViewController.h"
#include "ui_LMTextTabViewController.h"

LMTextTabViewController::LMTextTabViewController(LMTextTemplateStore &templates, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMTextTabViewController>())
    , m_templates(templates)
{
    m_ui->setupUi(this);
    connect(m_ui->m_btnTextFont, &QPushButton::clicked, this, &LMTextTabViewController::setTextWaterFont);
    setUpTemplateTable();
}

LMTextTabViewController::~LMTextTabViewController() = default;

void LMTextTabViewController::setBtnSaveToTextTemplateEnabled(bool enabled)
{
    m_ui->m_btnSaveToTextTemplate->setEnabled(enabled);
}

void LMTextTabViewController::setBtnTextFontEnabled(bool enabled)
{
    m_ui->m_btnTextFont->setEnabled(enabled);
}

void LMTextTabViewController::setWaterTextTableViewEnabled(bool enabled)
{
    m_ui->m_waterTextTableView->setEnabled(enabled);
}

void LMTextTabViewController::setBtnApplyTextTemplateEnabled(bool enabled)
{
    m_ui->m_btnApplyTextTemplate->setEnabled(enabled);
}

QPushButton *LMTextTabViewController::btnSaveToTextTemplate() const { return m_ui->m_btnSaveToTextTemplate; }
QPushButton *LMTextTabViewController::btnApplyTextTemplate() const { return m_ui->m_btnApplyTextTemplate; }
QPushButton *LMTextTabViewController::btnTextFont() const { return m_ui->m_btnTextFont; }
LMTableView *LMTextTabViewController::waterTextTableView() const { return m_ui->m_waterTextTableView; }
