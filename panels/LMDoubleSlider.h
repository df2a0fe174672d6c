#pragma once

#include <QSlider>

// A horizontal slider over a range of doubles: the integer positions of QSlider are
// mapped linearly onto [minimum, maximum] in a fixed number of steps.
class LMDoubleSlider : public QSlider
{
    Q_OBJECT

public:
    explicit LMDoubleSlider(QWidget *parent = nullptr);

    void setDoubleRange(double minimum, double maximum, int steps);
    double doubleMinimum() const { return m_minimum; }
    double doubleMaximum() const { return m_maximum; }

    // The exact value last set or the value of the knob's position after a user move.
    double doubleValue() const { return m_value; }
    // Clamped into the range; the knob moves to the nearest step.
    void setDoubleValue(double value);

signals:
    void doubleValueChanged(double value);

private:
    double valueOfPosition(int position) const;
    int positionOfValue(double value) const;

    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_value = 0.0;
    bool m_settingValue = false;
};
