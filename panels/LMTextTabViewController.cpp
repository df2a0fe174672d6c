#include "LMTextTabViewController.h"
#include "ui_LMTextTabViewController.h"

#include "LMUserDefaults.h"

LMTextTabViewController::LMTextTabViewController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMTextTabViewController>())
{
    m_ui->setupUi(this);
    m_waterTxtDataArry.reserve(4);
    readTemplates();
}

void LMTextTabViewController::readTemplates()
{
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kLMTextWaterTemplateData);
    const QByteArray data = defaults.dataForKey(key);
    if (data.isEmpty())
        return;
    if (std::optional<LMTextWaterTemplateList> stored = unarchivedTextWaterTemplates(data))
        m_waterTxtDataArry = std::move(*stored);
    else
        defaults.keepAsideUndecodable(key);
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
QTableView *LMTextTabViewController::waterTextTableView() const { return m_ui->m_waterTextTableView; }
