#include "LMSaveOptionViewController.h"

#include "LMFileTypes.h"
#include "LMPublicResource.h"
#include "LMUserDefaults.h"
#include "ui_LMSaveOptionViewController.h"

LMSaveOptionViewController::LMSaveOptionViewController(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::LMSaveOptionViewController>())
{
    ui->setupUi(this);
    ui->m_formatComboBox->addItems(LMPublicResource::saveTypes());
    ui->m_formatComboBox->setCurrentIndex(0);
    connect(ui->m_cheekBtn, &QCheckBox::toggled, this, &LMSaveOptionViewController::changeCheekBtnState);
    changeCheekBtnState();
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    ui->m_keepJpegQualityBtn->setChecked(defaults.stringForKey(QString::fromLatin1(kKeepJpegQualityKey)) != QLatin1String("0"));
    connect(ui->m_keepJpegQualityBtn, &QCheckBox::toggled, this, [](bool on) {
        LMUserDefaults::standardUserDefaults().setString(QString::fromLatin1(kKeepJpegQualityKey),
                                                         on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

LMSaveOptionViewController::~LMSaveOptionViewController() = default;

QCheckBox *LMSaveOptionViewController::cheekBtn() const { return ui->m_cheekBtn; }
QLineEdit *LMSaveOptionViewController::nameTextField() const { return ui->m_nameTextField; }
QComboBox *LMSaveOptionViewController::formatComboBox() const { return ui->m_formatComboBox; }
QCheckBox *LMSaveOptionViewController::keepJpegQualityBtn() const { return ui->m_keepJpegQualityBtn; }

LMSaveOptions LMSaveOptionViewController::saveOptions() const
{
    LMSaveOptions options;
    options.keepFileName = ui->m_cheekBtn->isChecked();
    options.commonName = ui->m_nameTextField->text();
    if (options.commonName.isEmpty())
        options.commonName = ui->m_nameTextField->placeholderText();
    options.fileType = LMFileTypes::saveFormat(ui->m_formatComboBox->currentIndex()).extension;
    options.keepJpegQuality = ui->m_keepJpegQualityBtn->isChecked();
    return options;
}

void LMSaveOptionViewController::changeCheekBtnState()
{
    const bool keep = ui->m_cheekBtn->isChecked();
    if (keep)
        ui->m_nameTextField->setText(QString());
    ui->m_nameTextField->setEnabled(!keep);
}
