#include "LMImageTabViewController.h"
#include "ui_LMImageTabViewController.h"

#include "LMImageBrowserView.h"

LMImageTabViewController::LMImageTabViewController(LMImageTemplateStore &templates, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMImageTabViewController>())
    , m_templates(templates)
{
    m_ui->setupUi(this);
    setUpTemplateBrowser();
}

LMImageTabViewController::~LMImageTabViewController() = default;

void LMImageTabViewController::setBtnAddImgWaterEnabled(bool enabled)
{
    m_ui->m_btnAddImgWater->setEnabled(enabled);
}

void LMImageTabViewController::setBtnApplyImageTemplateEnabled(bool enabled)
{
    m_ui->m_btnApplyImageTemplate->setEnabled(enabled);
}

bool LMImageTabViewController::doesBrowserSelectItem() const
{
    return m_ImageWaterTemplateIndex >= 0;
}

QPushButton *LMImageTabViewController::btnAddImgWater() const { return m_ui->m_btnAddImgWater; }
QPushButton *LMImageTabViewController::btnApplyImageTemplate() const { return m_ui->m_btnApplyImageTemplate; }
LMImageBrowserView *LMImageTabViewController::waterImageBrowser() const { return m_ui->m_waterImageBrowser; }
