#pragma once

#include "LMSliderCell.h"

#include <QSlider>

// A horizontal slider over a range of doubles: the integer positions of QSlider are
// mapped linearly onto [minimum, maximum] in a fixed number of steps. It draws with
// LMSliderCell and shows its value as a small number at its right end.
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

    // The value as shown beside the track, to the precision of one step.
    QString valueText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void doubleValueChanged(double value);

protected:
    // The track and knob leave room for the value at the right end.
    void initStyleOption(QStyleOptionSlider *option) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString textOf(double value) const;
    int valueWidth() const;

    double valueOfPosition(int position) const;
    int positionOfValue(double value) const;

    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_value = 0.0;
    bool m_settingValue = false;
    LMSliderCell m_cell;
};
