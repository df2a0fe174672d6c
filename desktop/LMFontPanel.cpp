#include "LMFontPanel.h"

#include "LMFontSizeLimit.h"
#include "LMGestureNumber.h"
#include "LMPanelPlacement.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QKeyEvent>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Sizes are photo pixels: the list reaches well past what a screen font needs.
constexpr double kListedSizes[] = {8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 64, 72, 96, 144, 200, 288, 400, 600, 1000};

// Whole where whole, else to one decimal: a size scaled with its photo keeps more.
QString sizeText(double size)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double tenths = std::round(size * 10.0);
    return locale.toString(tenths / 10.0, 'f', std::fmod(tenths, 10.0) == 0.0 ? 0 : 1);
}

QListWidgetItem *itemWithText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchFixedString);
    return found.isEmpty() ? nullptr : found.first();
}

// The font's own face when the family has it, else the face the font resolves to there.
QString nearestTypeface(const QString &family, const QStringList &styles, const QFont &font)
{
    if (styles.contains(font.styleName()))
        return font.styleName();
    QFont inFamily = font;
    inFamily.setFamilies({family});
    const QString resolved = QFontInfo(inFamily).styleName();
    return styles.contains(resolved) ? resolved : QString();
}

// The family's faces in reading order, as font menus list them: the regular face first, then
// by weight, upright before slanted; width variants (condensed, expanded) after the others.
QStringList facesInOrder(const QString &family)
{
    static const QRegularExpression widthWords(QStringLiteral("Condensed|Expanded|Narrow|Wide|Compressed|Extended"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList styles = QFontDatabase::styles(family);
    const auto rank = [&family](const QString &style) {
        const QFont face = QFontDatabase::font(family, style, 12);
        const bool widthVariant = style.contains(widthWords);
        const bool slanted = face.style() != QFont::StyleNormal;
        const bool regular = face.weight() == QFont::Normal && !slanted && !widthVariant;
        return std::tuple(widthVariant, !regular, face.weight(), slanted);
    };
    std::stable_sort(styles.begin(), styles.end(),
                     [&rank](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return styles;
}

void describe(QWidget *widget, const QString &name, const QString &tip)
{
    widget->setAccessibleName(name);
    widget->setToolTip(tip);
}

} // namespace

LMFontPanel::LMFontPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setWindowTitle(tr("Fonts"));
    setAccessibleName(tr("Fonts"));
    buildControls();
    connectControls();
    showFont(font(), false);
}

void LMFontPanel::buildControls()
{
    m_stateLabel = new QLabel(this);
    m_stateLabel->setAccessibleName(tr("Selected font"));

    m_familyList = new QListWidget(this);
    describe(m_familyList, tr("Family"), tr("Font family of the text"));
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (!QFontDatabase::isPrivateFamily(family))
            m_familyList->addItem(family);
    }
    m_typefaceList = new QListWidget(this);
    describe(m_typefaceList, tr("Typeface"), tr("Face of the family: weight and slant"));

    m_sizeEdit = new QLineEdit(this);
    describe(m_sizeEdit, tr("Size"),
             tr("Font size in photo pixels, at most %1; press Return to apply").arg(sizeText(kLMMaxFontSize)));
    auto *validator = new QDoubleValidator(0.0, 1.0e9, 3, m_sizeEdit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_sizeEdit->setValidator(validator);
    m_sizeList = new QListWidget(this);
    describe(m_sizeList, tr("Sizes"), tr("Common font sizes in photo pixels"));
    for (double size : kListedSizes)
        m_sizeList->addItem(sizeText(size));

    m_colorButton = new QPushButton(tr("Text Colour…"), this);
    describe(m_colorButton, tr("Text colour"), tr("Choose the colour of the text, with its opacity"));
    m_underlineBox = new QCheckBox(tr("Underline"), this);
    describe(m_underlineBox, tr("Underline"), tr("Underline the text"));
    m_strikeOutBox = new QCheckBox(tr("Strike-through"), this);
    describe(m_strikeOutBox, tr("Strike-through"), tr("Draw a line through the text"));

    auto *lists = new QGridLayout;
    const QList<std::pair<QString, QWidget *>> columns = {
        {tr("&Family"), m_familyList}, {tr("&Typeface"), m_typefaceList}, {tr("&Size"), m_sizeEdit}};
    for (int column = 0; column < columns.size(); ++column) {
        auto *label = new QLabel(columns[column].first, this);
        label->setBuddy(columns[column].second);
        lists->addWidget(label, 0, column);
    }
    lists->addWidget(m_familyList, 1, 0, 2, 1);
    lists->addWidget(m_typefaceList, 1, 1, 2, 1);
    lists->addWidget(m_sizeEdit, 1, 2);
    lists->addWidget(m_sizeList, 2, 2);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);
    lists->setColumnStretch(2, 1);

    auto *attributes = new QHBoxLayout;
    attributes->addWidget(m_colorButton);
    attributes->addWidget(m_underlineBox);
    attributes->addWidget(m_strikeOutBox);
    attributes->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stateLabel);
    layout->addLayout(lists);
    layout->addLayout(attributes);
    resize(520, 320);
}

void LMFontPanel::connectControls()
{
    connect(m_familyList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { familyPicked(item); });
    connect(m_typefaceList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { typefacePicked(item); });
    connect(m_sizeList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { sizePicked(item); });
    connect(m_sizeEdit, &QLineEdit::editingFinished, this, &LMFontPanel::sizeEntered);
    connect(m_colorButton, &QPushButton::clicked, this, &LMFontPanel::openColorDialog);
    connect(m_underlineBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_priming)
            emit conversionChosen(LMFontConversion::underline(on));
    });
    connect(m_strikeOutBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_priming)
            emit conversionChosen(LMFontConversion::strikeOut(on));
    });
}

void LMFontPanel::showFont(const QFont &font, bool multiple)
{
    m_priming = true;
    m_font = font;
    m_multiple = multiple;
    const QFontInfo shown(font);
    if (multiple) {
        m_familyList->setCurrentItem(nullptr);
        m_typefaceList->clear();
        m_sizeList->setCurrentItem(nullptr);
        m_sizeEdit->clear();
    } else {
        QListWidgetItem *family = itemWithText(m_familyList, shown.family());
        m_familyList->setCurrentItem(family);
        if (family)
            m_familyList->scrollToItem(family);
        fillTypefaces(shown.family(), font);
        showSize(font.pointSizeF());
    }
    m_underlineBox->setChecked(!multiple && font.underline());
    m_strikeOutBox->setChecked(!multiple && font.strikeOut());
    showState();
    m_priming = false;
}

void LMFontPanel::fillTypefaces(const QString &family, const QFont &font)
{
    const bool wasPriming = std::exchange(m_priming, true);
    m_typefaceList->clear();
    const QStringList styles = facesInOrder(family);
    m_typefaceList->addItems(styles);
    const QString nearest = nearestTypeface(family, styles, font);
    m_typefaceList->setCurrentItem(nearest.isEmpty() ? nullptr : itemWithText(m_typefaceList, nearest));
    m_priming = wasPriming;
}

void LMFontPanel::showSize(double size)
{
    const QString text = sizeText(size);
    m_sizeEdit->setText(text);
    m_sizeList->setCurrentItem(itemWithText(m_sizeList, text));
}

void LMFontPanel::showState()
{
    if (m_multiple) {
        m_stateLabel->setText(tr("Several fonts"));
        return;
    }
    const QFontInfo shown(m_font);
    m_stateLabel->setText(QStringLiteral("%1 %2 %3").arg(shown.family(), shown.styleName(), sizeText(m_font.pointSizeF())));
}

void LMFontPanel::familyPicked(QListWidgetItem *item)
{
    if (m_priming || !item)
        return;
    const LMFontConversion conversion = LMFontConversion::family(item->text());
    m_font = conversion.convertFont(m_font);
    fillTypefaces(item->text(), m_font);
    showState();
    emit conversionChosen(conversion);
}

void LMFontPanel::typefacePicked(QListWidgetItem *item)
{
    const QListWidgetItem *family = m_familyList->currentItem();
    if (m_priming || !item || !family)
        return;
    const LMFontConversion conversion = LMFontConversion::typeface(family->text(), item->text());
    m_font = conversion.convertFont(m_font);
    showState();
    emit conversionChosen(conversion);
}

void LMFontPanel::sizePicked(QListWidgetItem *item)
{
    if (m_priming || !item)
        return;
    bool ok = false;
    const double size = QLocale().toDouble(item->text(), &ok);
    if (!ok)
        return;
    const LMFontConversion conversion = LMFontConversion::size(size);
    m_font = conversion.convertFont(m_font);
    m_priming = true;
    m_sizeEdit->setText(item->text());
    m_priming = false;
    showState();
    emit conversionChosen(conversion);
}

void LMFontPanel::sizeEntered()
{
    // Return and leaving the field both end an entry; only a typed one is applied.
    if (m_priming || !m_sizeEdit->isModified())
        return;
    m_sizeEdit->setModified(false);
    bool ok = false;
    const double typed = QLocale().toDouble(m_sizeEdit->text(), &ok);
    // The shown value typed back keeps the size it was rounded from.
    const double shown = QLocale().toDouble(sizeText(m_font.pointSizeF()));
    const bool shownTypedBack = !m_multiple && typed == shown && shown != m_font.pointSizeF();
    if (!ok || !std::isfinite(typed) || typed <= 0.0 || shownTypedBack) {
        m_sizeEdit->setText(m_multiple ? QString() : sizeText(m_font.pointSizeF()));
        return;
    }
    const LMFontConversion conversion = LMFontConversion::size(LMFontSizeLimit::clampFontSize(typed));
    m_font = conversion.convertFont(m_font);
    m_priming = true;
    showSize(m_font.pointSizeF());
    m_priming = false;
    showState();
    emit conversionChosen(conversion);
}

void LMFontPanel::showTextColor(const QColor &color)
{
    m_textColor = color;
    if (m_colorDialog) {
        const bool wasPriming = std::exchange(m_priming, true);
        m_colorDialog->setCurrentColor(color);
        m_priming = wasPriming;
    }
}

void LMFontPanel::openColorDialog()
{
    emit aboutToOpenColorDialog();
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(this);
        m_colorDialog->setWindowTitle(tr("Text Colour"));
        m_colorDialog->setOption(QColorDialog::ShowAlphaChannel);
        m_colorDialog->setOption(QColorDialog::NoButtons);
        // Qt's own dialog: it reports each pick as it is made and opens where it is placed.
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
        m_colorDialog->setModal(false);
        connect(m_colorDialog, &QColorDialog::currentColorChanged, this, [this](const QColor &color) {
            if (m_priming)
                return;
            m_textColor = color;
            emit conversionChosen(LMFontConversion::textColor(color, m_colorShowing));
        });
    }
    if (!m_colorDialog->isVisible())
        m_colorShowing = LMGestureNumber::next();
    // Set once the alpha channel is shown, which keeps the colour's alpha.
    showTextColor(m_textColor);
    LMPanelPlacement::open(m_colorDialog, this);
}

void LMFontPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
