#include "LMDoubleSlider.h"

#include <algorithm>
#include <cmath>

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
}

void LMDoubleSlider::setDoubleRange(double minimum, double maximum, int steps)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    m_settingValue = true;
    setRange(0, std::max(1, steps));
    m_settingValue = false;
    setDoubleValue(m_value);
}

void LMDoubleSlider::setDoubleValue(double value)
{
    if (std::isnan(value))
        value = m_minimum;
    m_value = std::clamp(value, m_minimum, m_maximum);
    m_settingValue = true;
    setValue(positionOfValue(m_value));
    m_settingValue = false;
}

double LMDoubleSlider::valueOfPosition(int position) const
{
    const double fraction = double(position - minimum()) / double(maximum() - minimum());
    return m_minimum + fraction * (m_maximum - m_minimum);
}

int LMDoubleSlider::positionOfValue(double value) const
{
    if (m_maximum <= m_minimum)
        return minimum();
    const double fraction = (value - m_minimum) / (m_maximum - m_minimum);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}
