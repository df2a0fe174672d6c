#include "LMSaveOptionViewController.h"

#include "LMFileTypes.h"
#include "LMPublicResource.h"
#include "LMUserDefaults.h"
#include "ui_LMSaveOptionViewController.h"

#include <QLabel>
#include <QSpinBox>

LMSaveOptionViewController::LMSaveOptionViewController(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::LMSaveOptionViewController>())
{
    ui->setupUi(this);
    ui->m_formatComboBox->addItems(LMPublicResource::saveTypes());
    ui->m_formatComboBox->setCurrentIndex(0);
    addLongEdgeBox();
    connect(ui->m_cheekBtn, &QCheckBox::toggled, this, &LMSaveOptionViewController::changeCheekBtnState);
    changeCheekBtnState();
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    ui->m_keepJpegQualityBtn->setChecked(defaults.stringForKey(QString::fromLatin1(kKeepJpegQualityKey)) != QLatin1String("0"));
    connect(ui->m_keepJpegQualityBtn, &QCheckBox::toggled, this, [](bool on) {
        LMUserDefaults::standardUserDefaults().setString(QString::fromLatin1(kKeepJpegQualityKey),
                                                         on ? QStringLiteral("1") : QStringLiteral("0"));
    });    // A resized photo is encoded afresh: there is nothing to keep.
    connect(m_longEdgeBox, &QSpinBox::valueChanged, ui->m_keepJpegQualityBtn,
            [this](int longEdge) { ui->m_keepJpegQualityBtn->setEnabled(longEdge == 0); });
}

LMSaveOptionViewController::~LMSaveOptionViewController() = default;

QCheckBox *LMSaveOptionViewController::cheekBtn() const { return ui->m_cheekBtn; }
QLineEdit *LMSaveOptionViewController::nameTextField() const { return ui->m_nameTextField; }
QComboBox *LMSaveOptionViewController::formatComboBox() const { return ui->m_formatComboBox; }
QCheckBox *LMSaveOptionViewController::keepJpegQualityBtn() const { return ui->m_keepJpegQualityBtn; }

void LMSaveOptionViewController::addLongEdgeBox()
{
    m_longEdgeBox = new QSpinBox(this);
    m_longEdgeBox->setObjectName(QStringLiteral("m_longEdgeBox"));
    m_longEdgeBox->setRange(0, 65535);
    m_longEdgeBox->setSingleStep(256);
    m_longEdgeBox->setSuffix(tr(" px"));
    m_longEdgeBox->setSpecialValueText(tr("Original"));
    m_longEdgeBox->setValue(0);
    m_longEdgeBox->setToolTip(tr("Long edge of the saved photos in pixels; photos are never enlarged. "
                                 "Original keeps each photo's size."));
    m_longEdgeBox->setAccessibleName(tr("Output long edge"));
    auto *label = new QLabel(tr("Long edge:"), this);
    label->setBuddy(m_longEdgeBox);
    ui->formLayout->addRow(label, m_longEdgeBox);
}

LMSaveOptions LMSaveOptionViewController::saveOptions() const
{
    LMSaveOptions options;
    options.keepFileName = ui->m_cheekBtn->isChecked();
    options.commonName = ui->m_nameTextField->text();
    if (options.commonName.isEmpty())
        options.commonName = ui->m_nameTextField->placeholderText();
    options.fileType = LMFileTypes::saveFormat(ui->m_formatComboBox->currentIndex()).extension;
    options.longEdge = m_longEdgeBox->value();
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
