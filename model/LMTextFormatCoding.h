#pragma once

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <optional>

class LMKeyedArchiver;
class LMKeyedUnarchiver;

// The archive form of text formats: every attribute that fonts, colours and paragraph
// settings can set, each under its own key, written only when the format sets it.
// Decoding keeps only values of the right type and within their attribute's range, so
// a damaged archive yields a plainer format, never an unusable one.
class LMTextFormatCoding
{
public:
    // Larger sizes are damage and are dropped; sizes up to this that the text engine
    // cannot draw are clamped to kLMMaxFontSize (LMFontSizeLimit).
    static constexpr double kMaxFontSize = 100000.0;

    // These write into and read from the scope being coded.
    static void encodeCharFormat(LMKeyedArchiver &coder, const QTextCharFormat &format);
    static QTextCharFormat decodeCharFormat(LMKeyedUnarchiver &coder);
    static void encodeBlockFormat(LMKeyedArchiver &coder, const QTextBlockFormat &format);
    static QTextBlockFormat decodeBlockFormat(LMKeyedUnarchiver &coder);

    // A font as its description string; none when the string does not describe a font
    // of a usable size.
    static QString fontDescription(const QFont &font);
    static std::optional<QFont> fontFromDescription(const QString &description);
};
