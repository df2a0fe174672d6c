#include "LMImageTabViewController.h"
#include "ui_LMImageTabViewController.h"

#include "LMImageBrowserView.h"
#include "LMUserDefaults.h"

LMImageTabViewController::LMImageTabViewController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMImageTabViewController>())
{
    m_ui->setupUi(this);
    m_waterImgDataArray.reserve(4);
    readTemplates();
    setUpTemplateBrowser();
}

void LMImageTabViewController::readTemplates()
{
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kLMImageWaterTemplateData);
    const QByteArray data = defaults.dataForKey(key);
    if (data.isEmpty())
        return;
    qsizetype lost = 0;
    std::optional<LMImageWaterTemplateList> stored = unarchivedImageWaterTemplates(data, &lost);
    // What cannot be read is kept aside, since the list is stored again at quit.
    if (!stored || lost > 0)
        defaults.keepAsideUndecodable(key);
    if (stored)
        m_waterImgDataArray = std::move(*stored);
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
