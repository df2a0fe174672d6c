#include "LMTextTabViewController.h"
#include "ui_LMTextTabViewController.h"

#include "LMUserDefaults.h"

LMTextTabViewController::LMTextTabViewController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::LMTextTabViewController>())
{
    m_ui->setupUi(this);
    connect(m_ui->m_btnTextFont, &QPushButton::clicked, this, &LMTextTabViewController::setTextWaterFont);
    m_waterTxtDataArray.reserve(4);
    readTemplates();
    setUpTemplateTable();
}

void LMTextTabViewController::readTemplates()
{
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kLMTextWaterTemplateData);
    const QByteArray data = defaults.dataForKey(key);
    if (data.isEmpty())
        return;
    qsizetype lost = 0;
    std::optional<LMTextWaterTemplateList> stored = unarchivedTextWaterTemplates(data, &lost);
    // What cannot be read is kept aside, since the list is stored again at quit.
    if (!stored || lost > 0)
        defaults.keepAsideUndecodable(key);
    if (stored)
        m_waterTxtDataArray = std::move(*stored);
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
