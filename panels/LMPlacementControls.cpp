#include "LMPlacementControls.h"

#include "LMEditingContext.h"
#include "LMPhotoDocument.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

namespace {

QDoubleSpinBox *percentBox(QWidget *parent, const QString &name, const QString &tip, double maximum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(name.contains(QLatin1String("Size")) ? 0.1 : 0.0, maximum);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" %"));
    box->setToolTip(tip);
    box->setAccessibleName(tip);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

LMPlacementControls::LMPlacementControls(QWidget *parent)
    : QWidget(parent)
    , m_mode(new QComboBox(this))
    , m_margin(percentBox(this, QStringLiteral("m_placementMarginBox"),
                          tr("Margin from the photo's edges, in percent of its short edge"), LMPlacement::kMaxPercent / 2))
    , m_size(percentBox(this, QStringLiteral("m_placementSizeBox"),
                        tr("Width of the watermark, in percent of the photo's short edge"), LMPlacement::kMaxPercent))
{
    setObjectName(QStringLiteral("m_placementControls"));
    m_mode->setObjectName(QStringLiteral("m_placementModeBox"));
    m_mode->addItem(tr("Scaled"));
    m_mode->addItem(tr("Anchored"));
    m_mode->setToolTip(tr("Scaled: placed on other photos by their proportions; Anchored: kept in its grid cell "
                          "at a margin and size relative to each photo"));
    m_mode->setAccessibleName(tr("Placement on other photos"));
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *modeLabel = new QLabel(tr("Placement:"), this);
    modeLabel->setBuddy(m_mode);
    m_marginLabel = new QLabel(tr("Margin:"), this);
    m_marginLabel->setBuddy(m_margin);
    m_sizeLabel = new QLabel(tr("Size:"), this);
    m_sizeLabel->setBuddy(m_size);
    layout->addRow(modeLabel, m_mode);
    layout->addRow(m_marginLabel, m_margin);
    layout->addRow(m_sizeLabel, m_size);
    connect(m_mode, &QComboBox::activated, this, &LMPlacementControls::choose);
    connect(m_margin, &QDoubleSpinBox::valueChanged, this, &LMPlacementControls::choose);
    connect(m_size, &QDoubleSpinBox::valueChanged, this, &LMPlacementControls::choose);
    showPlacement(LMPlacement());
    setEnabled(false);
}

void LMPlacementControls::setEditingContext(LMEditingContext *context)
{
    m_context = context;
    if (!context)
        return;
    connect(context, &LMEditingContext::pickChanged, this, &LMPlacementControls::showPicked);
    connect(context, &LMEditingContext::shownPhotoChanged, this, &LMPlacementControls::showPicked);
    connect(&context->document(), &LMPhotoDocument::changed, this, &LMPlacementControls::showPicked);
    showPicked();
}

void LMPlacementControls::showPicked()
{
    const std::shared_ptr<LMWatermarkBaseItem> picked = m_context ? m_context->pickedWatermark() : nullptr;
    setEnabled(picked != nullptr);
    showPlacement(picked ? picked->placement() : LMPlacement());
}

void LMPlacementControls::showPlacement(const LMPlacement &placement)
{
    m_showing = true;
    m_mode->setCurrentIndex(placement.isAnchored() ? 1 : 0);
    m_margin->setValue(placement.marginPercent);
    m_size->setValue(placement.sizePercent);
    m_shownCell = placement.cell;
    showAnchoredRows(placement.isAnchored());
    m_showing = false;
}

LMPlacement LMPlacementControls::shownPlacement() const
{
    LMPlacement placement;
    placement.mode = m_mode->currentIndex() == 1 ? LMPlacement::Mode::Anchored : LMPlacement::Mode::Scaled;
    placement.cell = m_shownCell;
    placement.marginPercent = m_margin->value();
    placement.sizePercent = m_size->value();
    return placement;
}

void LMPlacementControls::choose()
{
    if (m_showing)
        return;
    showAnchoredRows(m_mode->currentIndex() == 1);
    emit placementChosen(shownPlacement());
}

void LMPlacementControls::showAnchoredRows(bool anchored)
{
    m_margin->setVisible(anchored);
    m_size->setVisible(anchored);
    m_marginLabel->setVisible(anchored);
    m_sizeLabel->setVisible(anchored);
}
