#include "LMFontSizeLimit.h"

double LMFontSizeLimit::clampFontSize(double size)
{
    return size > kLMMaxFontSize ? kLMMaxFontSize : size;
}

QFont LMFontSizeLimit::clampedFont(const QFont &font)
{
    QFont clamped = font;
    if (font.pixelSize() > kLMMaxFontSize)
        clamped.setPixelSize(int(clampFontSize(font.pixelSize())));
    else if (font.pointSizeF() > kLMMaxFontSize)
        clamped.setPointSizeF(clampFontSize(font.pointSizeF()));
    return clamped;
}

QTextCharFormat LMFontSizeLimit::clampedCharFormat(const QTextCharFormat &format)
{
    QTextCharFormat clamped = format;
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        const double size = format.doubleProperty(QTextFormat::FontPointSize);
        if (size > kLMMaxFontSize)
            clamped.setFontPointSize(clampFontSize(size));
    }
    if (format.hasProperty(QTextFormat::FontPixelSize)) {
        const int size = format.intProperty(QTextFormat::FontPixelSize);
        if (size > kLMMaxFontSize)
            clamped.setProperty(QTextFormat::FontPixelSize, int(clampFontSize(size)));
    }
    return clamped;
}
