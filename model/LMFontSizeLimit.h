#pragma once

#include <QFont>
#include <QTextCharFormat>

// The largest font size, in photo units, that text is given anywhere: the font panel's
// entry, decoded archives and the copies that compositing draws from.
//
// Measured on Qt 6.4 with FreeType: a font's ascent in its own units times the size
// times 64 must fit in 32 bits, or the metrics overflow and the text comes out as a
// line of a fraction of its height with no glyphs drawn (the DejaVu faces at 2048 units
// per em and an ascent of 1901 to 1923 units fail from 17,449 units up); from 65,536 up
// every font is drawn as small hollow boxes. 16,000 keeps the DejaVu faces, which are
// always present, and most other fonts clear of both; it is also taller than the
// largest photo the application opens.
inline constexpr double kLMMaxFontSize = 16000.0;

class LMFontSizeLimit
{
public:
    // The size, or the maximum when it is larger. Values that are not sizes at all
    // (NaN, zero, negative) are the caller's to refuse and pass through unchanged.
    static double clampFontSize(double size);

    // The same for the sizes that a font or a character format sets, point or pixel;
    // sizes they do not set stay unset.
    static QFont clampedFont(const QFont &font);
    static QTextCharFormat clampedCharFormat(const QTextCharFormat &format);
};
