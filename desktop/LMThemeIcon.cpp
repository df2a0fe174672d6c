#include "LMThemeIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace {

constexpr double kMinimumContrast = 3.0;
constexpr double kDisabledOpacity = 0.4;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b)
{
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

QIcon LMThemeIcon::fromTheme(const QString &name)
{
    QIcon source = QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name)
                                             : QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
    return QIcon(new LMThemeIcon(source));
}

LMThemeIcon::LMThemeIcon(const QIcon &source)
    : m_source(source)
{
}

bool LMThemeIcon::needsTint(const QImage &glyph, const QColor &background)
{
    const QImage argb = glyph.convertToFormat(QImage::Format_ARGB32);
    double weight = 0.0;
    double sum = 0.0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const double alpha = qAlpha(row[x]) / 255.0;
            if (alpha <= 0.0)
                continue;
            weight += alpha;
            sum += alpha * luminance(qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0);
        }
    }
    if (weight <= 0.0)
        return false;
    const double back = luminance(background.redF(), background.greenF(), background.blueF());
    return contrast(sum / weight, back) < kMinimumContrast;
}

QImage LMThemeIcon::tinted(const QImage &glyph, const QColor &colour)
{
    QImage result = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

QImage LMThemeIcon::render(const QSize &deviceSize, QIcon::Mode mode) const
{
    QImage glyph(deviceSize, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // Drawn at one device pixel per pixel: a scalable source renders at this very size.
        const QPixmap source = m_source.pixmap(deviceSize, 1.0, QIcon::Normal, QIcon::Off);
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize drawn = source.size().scaled(deviceSize, Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint((deviceSize.width() - drawn.width()) / 2,
                                        (deviceSize.height() - drawn.height()) / 2), drawn),
                           source);
    }
    const QPalette palette = QGuiApplication::palette();
    const bool disabled = mode == QIcon::Disabled;
    if (needsTint(glyph, palette.color(QPalette::Active, QPalette::Button)))
        return tinted(glyph, palette.color(disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
    if (!disabled)
        return glyph;
    QImage faded(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(kDisabledOpacity);
    painter.drawImage(0, 0, glyph);
    return faded;
}

QPixmap LMThemeIcon::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(state);
    if (size.isEmpty())
        return QPixmap();
    return QPixmap::fromImage(render(size, mode));
}

QPixmap LMThemeIcon::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // size is in device pixels already.
    QPixmap result = pixmap(size, mode, state);
    result.setDevicePixelRatio(scale);
    return result;
}

void LMThemeIcon::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize deviceSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    QPixmap shown = pixmap(deviceSize, mode, state);
    shown.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, shown);
}

QSize LMThemeIcon::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    Q_UNUSED(mode);
    Q_UNUSED(state);
    return size;
}

QIconEngine *LMThemeIcon::clone() const
{
    return new LMThemeIcon(m_source);
}

QString LMThemeIcon::key() const
{
    return QStringLiteral("LMThemeIcon");
}
