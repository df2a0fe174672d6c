#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

// One change the user made in the font panel, kept so that it can be applied to any
// font or character format: applying it changes that one aspect and keeps every other.
// A typeface is a face of a family, so it brings its family with it.
class LMFontConversion
{
public:
    enum class Aspect { None, Family, Typeface, Size, TextColor, Underline, StrikeOut };

    // Changes nothing.
    LMFontConversion() = default;

    static LMFontConversion family(const QString &family);
    static LMFontConversion typeface(const QString &family, const QString &styleName);
    // The size as given; the panel clamps what the user types before it gets here.
    static LMFontConversion size(double size);
    // Colours picked in one showing of the colour window carry its gesture number and
    // make one undo step.
    static LMFontConversion textColor(const QColor &color, quint64 gesture = 0);
    static LMFontConversion underline(bool on);
    static LMFontConversion strikeOut(bool on);

    Aspect aspect() const { return m_aspect; }
    // The gesture the change belongs to; 0 for a change of its own.
    quint64 gesture() const { return m_gesture; }
    // Family, typeface and size go to a font; the others are attributes of the text.
    bool changesFont() const;

    // The text colour is no aspect of a font: a font keeps everything for it.
    QFont convertFont(const QFont &font) const;
    QTextCharFormat convertAttributes(const QTextCharFormat &format) const;

private:
    explicit LMFontConversion(Aspect aspect)
        : m_aspect(aspect)
    {
    }

    Aspect m_aspect = Aspect::None;
    QString m_family;
    QString m_styleName;
    double m_size = 0.0;
    QColor m_color;
    bool m_on = false;
    quint64 m_gesture = 0;
};
