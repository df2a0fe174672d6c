#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>

// An icon by its freedesktop name: the desktop theme's, else our own drawing in
// resources/icons/, rendered at the size and pixel density asked for. A glyph too close
// to the palette's button colour to be read (a dark symbolic icon on our dark window, a
// light one on a light palette) is redrawn in the palette's button text colour.
class LMThemeIcon : public QIconEngine
{
public:
    static QIcon fromTheme(const QString &name);

    explicit LMThemeIcon(const QIcon &source);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

    // True when the glyph's own colour reads poorly on background (contrast below 3:1).
    static bool needsTint(const QImage &glyph, const QColor &background);
    // The glyph's shape filled with colour.
    static QImage tinted(const QImage &glyph, const QColor &colour);

private:
    QImage render(const QSize &deviceSize, QIcon::Mode mode) const;

    QIcon m_source;
};
