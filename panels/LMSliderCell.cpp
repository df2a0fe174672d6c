/*
 * Draws a slider's track and knob from plain numbers, holding no state but two pictures loaded at
 * construction. Drawing the track computes a full-width strip, then shortens the same strip to the
 * value's fraction and paints it on top. The geometry helpers are static, so a caller can get the
 * same rectangles without painting.
 */
#include "LMSliderCell.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kStripHeight = 4.0;
}

LMSliderCell::LMSliderCell()
    : m_imgBackGroundSlider(loadStrip(QStringLiteral("backGroundSlider")))
    , m_imgLeftSlider(loadStrip(QStringLiteral("leftSlider")))
{
}

LMSliderCell::Strip LMSliderCell::loadStrip(const QString &name)
{
    return Strip{QImage(QStringLiteral(":/%1.png").arg(name)), QImage(QStringLiteral(":/%1@2x.png").arg(name))};
}

const QImage &LMSliderCell::Strip::forPainter(const QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    // A display scale above 1 takes the doubled picture only if it loaded; otherwise the normal
    // one is stretched.
    const bool dense = device && device->devicePixelRatioF() > 1.0 && !doubled.isNull();
    return dense ? doubled : normal;
}

double LMSliderCell::filledFraction(double min, double max, double value)
{
    // Negated so that a NaN bound also ends here, as does max equal to min.
    if (!(max > min))
        return 0.0;
    const double fraction = (value - min) / (max - min);
    // An infinite or NaN quotient gives an empty bar. For 0 to 20, value 5 gives 0.25 and value 30
    // is clamped to 1.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

QRectF LMSliderCell::stripRect(const QRectF &bar)
{
    // A bar at y 10 and 20 high puts the strip at y 18, from 10 + 10 - 2.
    return QRectF(0.0, bar.y() + bar.height() * 0.5 - kStripHeight * 0.5, bar.width(), kStripHeight);
}

QRectF LMSliderCell::filledRect(const QRectF &bar, double min, double max, double value)
{
    QRectF filled = stripRect(bar);
    filled.setWidth(filledFraction(min, max, value) * bar.width());
    return filled;
}

void LMSliderCell::drawKnob(QPainter &painter, const QRectF &knob) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    painter.restore();
}

void LMSliderCell::drawBarInside(QPainter &painter, const QRectF &bar, double min, double max, double value) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(stripRect(bar), m_imgBackGroundSlider.forPainter(painter));
    const QRectF filled = filledRect(bar, min, max, value);
    if (filled.width() > 0.0)
        painter.drawImage(filled, m_imgLeftSlider.forPainter(painter));
    painter.restore();
}
