#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// How the parameter sliders draw: a thin track of two strips, the empty one over the
// whole bar and the filled one from the left end up to the value, and a plain white
// disc for the knob. The strips are our own pictures, read once when the cell is made.
class LMSliderCell
{
public:
    LMSliderCell();

    // The part of the bar filled for the value: (value - min) / (max - min), which is
    // value / max for a range from 0 and (value - min) / (2 max) for one symmetric about
    // 0; within [0, 1], and 0 for a range without width or a value that is no number.
    static double filledFraction(double min, double max, double value);
    // The track: 4 high, centred on the bar, from x = 0 as wide as the bar.
    static QRectF stripRect(const QRectF &bar);
    static QRectF filledRect(const QRectF &bar, double min, double max, double value);

    void drawKnob(QPainter &painter, const QRectF &knob) const;
    void drawBarInside(QPainter &painter, const QRectF &bar, double min, double max, double value) const;

private:
    // A strip at 1x and 2x; the painter's device picks one.
    struct Strip {
        QImage normal;
        QImage doubled;
        const QImage &forPainter(const QPainter &painter) const;
    };
    static Strip loadStrip(const QString &name);

    Strip m_imgBackGroundSlider;
    Strip m_imgLeftSlider;
};
