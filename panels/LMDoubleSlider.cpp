/*
 * Keeps an exact double next to the integer position of QSlider and converts between the two. A
 * user move arrives through valueChanged and replaces the exact value with that of the step, while
 * setDoubleValue keeps the value as given and only moves the knob near it. Both setters raise
 * m_settingValue around calls that may emit valueChanged, so only moves from elsewhere reach
 * doubleValueChanged. Painting, hit testing and size hints share valueWidth, which reserves the
 * strip for the number.
 */
#include "LMDoubleSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kValueGap = 6;
constexpr double kDisabledOpacity = 0.35;
}

LMDoubleSlider::LMDoubleSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setDoubleRange(0.0, 1.0, 100);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        if (m_settingValue)
            return;
        m_value = valueOfPosition(position);
        emit doubleValueChanged(m_value);
    });
    // Set on the widget itself, so that valueWidth measures with the same font paintEvent draws
    // with.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
}

void LMDoubleSlider::setDoubleRange(double minimum, double maximum, int steps)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    // setRange may clamp the position and emit valueChanged, which would overwrite m_value with a
    // rounded step before it is fitted to the new range.
    m_settingValue = true;
    // At least one step, so valueOfPosition never divides by zero.
    setRange(0, std::max(1, steps));
    m_settingValue = false;
    setDoubleValue(m_value);
    updateGeometry();
}

void LMDoubleSlider::setDoubleValue(double value)
{
    // NaN would pass through std::clamp and has no position to round to.
    if (std::isnan(value))
        value = m_minimum;
    m_value = std::clamp(value, m_minimum, m_maximum);
    m_settingValue = true;
    setValue(positionOfValue(m_value));
    m_settingValue = false;
    // Needed even when the knob stays put: with 100 steps over 0 to 1, going from 0.121 to 0.123
    // keeps position 12, so QSlider sees no change.
    update();
}

double LMDoubleSlider::valueOfPosition(int position) const
{
    const double fraction = double(position - minimum()) / double(maximum() - minimum());
    return m_minimum + fraction * (m_maximum - m_minimum);
}

int LMDoubleSlider::positionOfValue(double value) const
{
    // An empty range would divide by zero below; its single value sits at the first position.
    if (m_maximum <= m_minimum)
        return minimum();
    const double fraction = (value - m_minimum) / (m_maximum - m_minimum);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

QString LMDoubleSlider::textOf(double value) const
{
    // Enough decimals to tell steps apart: 0 to 1 in 100 steps gives 0.01 and two decimals, a step
    // of 1 or more gives none. The 1e-9 stops a logarithm a hair above 2 from being rounded up to
    // 3.
    const double step = (m_maximum - m_minimum) / double(std::max(1, maximum() - minimum()));
    const int decimals = step > 0.0 ? std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6) : 0;
    // No "-0.0" for a value a hair below zero.
    const double shown = std::abs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
    return locale().toString(shown, 'f', decimals);
}

QString LMDoubleSlider::valueText() const
{
    return textOf(m_value);
}

int LMDoubleSlider::valueWidth() const
{
    // At least as wide as "-000.0", so that the tracks of a column of sliders end alike.
    const QFontMetrics metrics = fontMetrics();
    const int widest = std::max({metrics.horizontalAdvance(textOf(m_minimum)),
                                 metrics.horizontalAdvance(textOf(m_maximum)),
                                 metrics.horizontalAdvance(QStringLiteral("-000.0"))});
    return widest + kValueGap;
}

QSize LMDoubleSlider::sizeHint() const
{
    return QSlider::sizeHint() + QSize(valueWidth(), 0);
}

QSize LMDoubleSlider::minimumSizeHint() const
{
    return QSlider::minimumSizeHint() + QSize(valueWidth(), 0);
}

void LMDoubleSlider::initStyleOption(QStyleOptionSlider *option) const
{
    QSlider::initStyleOption(option);
    // QSlider's mouse handling uses this option too, so clicks and painting agree on where the
    // track ends.
    option->rect.setWidth(std::max(0, option->rect.width() - valueWidth()));
}

void LMDoubleSlider::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);

    QPainter painter(this);
    painter.save();
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    // The cell draws its track from x = 0: start it at the groove's left end.
    painter.translate(groove.left(), 0);
    m_cell.drawBarInside(painter, QRectF(0, groove.y(), groove.width(), groove.height()), m_minimum, m_maximum,
                         m_value);
    painter.restore();

    // The focus ring is 2 wide and centred 1.5 outside the knob, which leaves a gap of 0.5 between
    // them.
    const double diameter = std::min(handle.width(), handle.height()) - 2.0;
    QRectF knob(0, 0, diameter, diameter);
    knob.moveCenter(QRectF(handle).center());
    m_cell.drawKnob(painter, knob);
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(knob.adjusted(-1.5, -1.5, 1.5, 1.5));
    }

    const QRect valueArea(option.rect.right() + 1, 0, width() - option.rect.width(), height());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(valueArea, Qt::AlignRight | Qt::AlignVCenter, valueText());
}
