#include "LMFontConversion.h"

#include <QBrush>
#include <QFontDatabase>

LMFontConversion LMFontConversion::family(const QString &family)
{
    LMFontConversion conversion(Aspect::Family);
    conversion.m_family = family;
    return conversion;
}

LMFontConversion LMFontConversion::typeface(const QString &family, const QString &styleName)
{
    LMFontConversion conversion(Aspect::Typeface);
    conversion.m_family = family;
    conversion.m_styleName = styleName;
    return conversion;
}

LMFontConversion LMFontConversion::size(double size)
{
    LMFontConversion conversion(Aspect::Size);
    conversion.m_size = size;
    return conversion;
}

LMFontConversion LMFontConversion::textColor(const QColor &color, quint64 gesture)
{
    LMFontConversion conversion(Aspect::TextColor);
    conversion.m_color = color;
    conversion.m_gesture = gesture;
    return conversion;
}

LMFontConversion LMFontConversion::underline(bool on)
{
    LMFontConversion conversion(Aspect::Underline);
    conversion.m_on = on;
    return conversion;
}

LMFontConversion LMFontConversion::strikeOut(bool on)
{
    LMFontConversion conversion(Aspect::StrikeOut);
    conversion.m_on = on;
    return conversion;
}

bool LMFontConversion::changesFont() const
{
    return m_aspect == Aspect::Family || m_aspect == Aspect::Typeface || m_aspect == Aspect::Size;
}

QFont LMFontConversion::convertFont(const QFont &font) const
{
    QFont converted = font;
    switch (m_aspect) {
    case Aspect::None:
    case Aspect::TextColor:
        break;
    case Aspect::Family:
        // Without a face name the new family is matched on the font's weight and slant.
        converted.setFamilies({m_family});
        converted.setStyleName(QString());
        break;
    case Aspect::Typeface:
        converted.setFamilies({m_family});
        converted.setStyleName(m_styleName);
        converted.setWeight(QFont::Weight(QFontDatabase::weight(m_family, m_styleName)));
        converted.setItalic(QFontDatabase::italic(m_family, m_styleName));
        break;
    case Aspect::Size:
        converted.setPointSizeF(m_size);
        break;
    case Aspect::Underline:
        converted.setUnderline(m_on);
        break;
    case Aspect::StrikeOut:
        converted.setStrikeOut(m_on);
        break;
    }
    return converted;
}

QTextCharFormat LMFontConversion::convertAttributes(const QTextCharFormat &format) const
{
    QTextCharFormat converted = format;
    switch (m_aspect) {
    case Aspect::None:
        break;
    case Aspect::Family:
        converted.setFontFamilies({m_family});
        converted.clearProperty(QTextFormat::FontFamily);
        converted.clearProperty(QTextFormat::FontStyleName);
        break;
    case Aspect::Typeface:
        converted.setFontFamilies({m_family});
        converted.clearProperty(QTextFormat::FontFamily);
        converted.setFontStyleName(m_styleName);
        converted.setFontWeight(QFontDatabase::weight(m_family, m_styleName));
        converted.setFontItalic(QFontDatabase::italic(m_family, m_styleName));
        break;
    case Aspect::Size:
        // A pixel size would win over the point size.
        converted.clearProperty(QTextFormat::FontPixelSize);
        converted.setFontPointSize(m_size);
        break;
    case Aspect::TextColor:
        converted.setForeground(QBrush(m_color));
        break;
    case Aspect::Underline:
        converted.setFontUnderline(m_on);
        break;
    case Aspect::StrikeOut:
        converted.setFontStrikeOut(m_on);
        break;
    }
    return converted;
}
