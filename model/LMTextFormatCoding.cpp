/*
 * Converts Qt text formats to and from keyed archive values by walking a table of attributes.
 * Encoding and decoding share one table per format type, so an attribute's key and kind cannot
 * differ between the two directions. Encoding skips what a format does not set, and decoding
 * starts from an empty format and sets only what is present and in range. Character formats, and
 * fonts read from a description string, also pass through LMFontSizeLimit at the end.
 */
#include "LMTextFormatCoding.h"

#include "LMFontSizeLimit.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <QBrush>
#include <span>

namespace {

// Selects the coder call and the type the property is set with. Brush is archived like Color but
// needs its own kind, since QTextFormat returns an empty brush for a property that holds a plain
// colour.
enum class Kind { Bool, Int, Double, String, StringList, Color, Brush };

// One attribute of a format: its property, its kind, its archive key and, for numbers,
// the range it must lie in.
struct Attribute {
    int property;
    Kind kind;
    const char *key;
    // Both limits are inclusive and are checked on decoding only, for Int and Double; the other
    // kinds leave them at 0.
    double min = 0.0;
    double max = 0.0;
};

// Used with both signs, so negative margins and spacings pass while infinities do not.
constexpr double kMaxLength = 1.0e6;

// The minimum sizes are above 0 because a font size of 0 or less is invalid in Qt. To support a
// further character attribute, add a row here; a new kind also needs a case in both switches
// below.
const Attribute kCharAttributes[] = {
    {QTextFormat::FontFamilies, Kind::StringList, "fontFamilies"},
    {QTextFormat::FontFamily, Kind::String, "fontFamily"},
    {QTextFormat::FontStyleName, Kind::String, "fontStyleName"},
    {QTextFormat::FontPointSize, Kind::Double, "fontPointSize", 1.0e-3, LMTextFormatCoding::kMaxFontSize},
    {QTextFormat::FontPixelSize, Kind::Int, "fontPixelSize", 1, LMTextFormatCoding::kMaxFontSize},
    {QTextFormat::FontSizeAdjustment, Kind::Int, "fontSizeAdjustment", -8, 8},
    {QTextFormat::FontWeight, Kind::Int, "fontWeight", 1, 1000},
    {QTextFormat::FontItalic, Kind::Bool, "fontItalic"},
    {QTextFormat::FontUnderline, Kind::Bool, "fontUnderline"},
    {QTextFormat::TextUnderlineStyle, Kind::Int, "underlineStyle", QTextCharFormat::NoUnderline,
     QTextCharFormat::SpellCheckUnderline},
    {QTextFormat::TextUnderlineColor, Kind::Color, "underlineColor"},
    {QTextFormat::FontOverline, Kind::Bool, "fontOverline"},
    {QTextFormat::FontStrikeOut, Kind::Bool, "fontStrikeOut"},
    {QTextFormat::FontCapitalization, Kind::Int, "fontCapitalization", QFont::MixedCase, QFont::Capitalize},
    {QTextFormat::FontLetterSpacingType, Kind::Int, "letterSpacingType", QFont::PercentageSpacing,
     QFont::AbsoluteSpacing},
    {QTextFormat::FontLetterSpacing, Kind::Double, "letterSpacing", -kMaxLength, kMaxLength},
    {QTextFormat::FontWordSpacing, Kind::Double, "wordSpacing", -kMaxLength, kMaxLength},
    {QTextFormat::FontStretch, Kind::Int, "fontStretch", 0, 4000},
    {QTextFormat::FontStyleHint, Kind::Int, "fontStyleHint", QFont::Helvetica, QFont::Fantasy},
    {QTextFormat::FontStyleStrategy, Kind::Int, "fontStyleStrategy", 0, 0xffff},
    {QTextFormat::FontKerning, Kind::Bool, "fontKerning"},
    {QTextFormat::FontFixedPitch, Kind::Bool, "fontFixedPitch"},
    {QTextFormat::FontHintingPreference, Kind::Int, "fontHintingPreference", QFont::PreferDefaultHinting,
     QFont::PreferFullHinting},
    {QTextFormat::TextVerticalAlignment, Kind::Int, "verticalAlignment", QTextCharFormat::AlignNormal,
     QTextCharFormat::AlignBaseline},
    {QTextFormat::ForegroundBrush, Kind::Brush, "foregroundColor"},
    {QTextFormat::BackgroundBrush, Kind::Brush, "backgroundColor"},
};

// The colour keys are the same as in the character table, so the two formats of one text need
// separate scopes. The alignment limit is 511: the two masks fill the low nine bits without a gap,
// so each number from 0 to 511 consists of alignment flags alone.
const Attribute kBlockAttributes[] = {
    {QTextFormat::BlockAlignment, Kind::Int, "alignment", 0, Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask},
    {QTextFormat::BlockTopMargin, Kind::Double, "topMargin", -kMaxLength, kMaxLength},
    {QTextFormat::BlockBottomMargin, Kind::Double, "bottomMargin", -kMaxLength, kMaxLength},
    {QTextFormat::BlockLeftMargin, Kind::Double, "leftMargin", -kMaxLength, kMaxLength},
    {QTextFormat::BlockRightMargin, Kind::Double, "rightMargin", -kMaxLength, kMaxLength},
    {QTextFormat::TextIndent, Kind::Double, "textIndent", -kMaxLength, kMaxLength},
    {QTextFormat::BlockIndent, Kind::Int, "indent", 0, 1000},
    {QTextFormat::LineHeight, Kind::Double, "lineHeight", -kMaxLength, kMaxLength},
    {QTextFormat::LineHeightType, Kind::Int, "lineHeightType", QTextBlockFormat::SingleHeight,
     QTextBlockFormat::MinimumHeight},
    {QTextFormat::BlockNonBreakableLines, Kind::Bool, "nonBreakableLines"},
    {QTextFormat::LayoutDirection, Kind::Int, "layoutDirection", Qt::LeftToRight, Qt::LayoutDirectionAuto},
    {QTextFormat::HeadingLevel, Kind::Int, "headingLevel", 0, 6},
    {QTextFormat::ForegroundBrush, Kind::Brush, "foregroundColor"},
    {QTextFormat::BackgroundBrush, Kind::Brush, "backgroundColor"},
};

void encodeAttributes(LMKeyedArchiver &coder, const QTextFormat &format, std::span<const Attribute> attributes)
{
    for (const Attribute &attribute : attributes) {
        // An attribute set to its default value, such as italic set to false, is still written; a
        // missing key stands for an attribute that was never set.
        if (!format.hasProperty(attribute.property))
            continue;
        const QString key = QString::fromLatin1(attribute.key);
        const QVariant value = format.property(attribute.property);
        switch (attribute.kind) {
        case Kind::Bool:
            coder.encodeBool(key, value.toBool());
            break;
        case Kind::Int:
            coder.encodeInt64(key, value.toInt());
            break;
        case Kind::Double:
            coder.encodeDouble(key, value.toDouble());
            break;
        case Kind::String:
            coder.encodeString(key, value.toString());
            break;
        case Kind::StringList:
            coder.encodeStringList(key, value.toStringList());
            break;
        case Kind::Color:
            coder.encodeColor(key, format.colorProperty(attribute.property));
            break;
        case Kind::Brush: {
            // Only plain colours are kept: text never carries gradients or textures here.
            const QBrush brush = format.brushProperty(attribute.property);
            // A brush of another style, Qt::NoBrush included, writes no key, so the property comes
            // back unset.
            if (brush.style() == Qt::SolidPattern)
                coder.encodeColor(key, brush.color());
            break;
        }
        }
    }
}

// NaN fails both comparisons and so counts as out of range.
bool inRange(double value, const Attribute &attribute)
{
    return value >= attribute.min && value <= attribute.max;
}

void decodeAttributes(LMKeyedUnarchiver &coder, QTextFormat &format, std::span<const Attribute> attributes)
{
    for (const Attribute &attribute : attributes) {
        const QString key = QString::fromLatin1(attribute.key);
        switch (attribute.kind) {
        case Kind::Bool:
            // Tests for presence, not for the value: a stored false is set as false.
            if (const auto flag = coder.decodeBoolIfPresent(key))
                format.setProperty(attribute.property, *flag);
            break;
        case Kind::Int:
            // The range is tested on the 64-bit number, before it is narrowed. A font weight of
            // 4294967996 (2^32 + 700) is dropped here, whereas narrowed first it would pass as
            // 700.
            if (const auto number = coder.decodeInt64IfPresent(key); number && inRange(double(*number), attribute))
                format.setProperty(attribute.property, int(*number));
            break;
        case Kind::Double:
            if (const auto number = coder.decodeDoubleIfPresent(key); number && inRange(*number, attribute))
                format.setProperty(attribute.property, *number);
            break;
        case Kind::String:
            if (const auto text = coder.decodeStringIfPresent(key))
                format.setProperty(attribute.property, *text);
            break;
        case Kind::StringList:
            if (const auto list = coder.decodeStringListIfPresent(key))
                format.setProperty(attribute.property, *list);
            break;
        case Kind::Color:
            if (const auto color = coder.decodeColor(key))
                format.setProperty(attribute.property, *color);
            break;
        case Kind::Brush:
            // The brush made from a colour has the solid pattern, which is the style
            // encodeAttributes writes, so a colour survives repeated saving and loading.
            if (const auto color = coder.decodeColor(key))
                format.setProperty(attribute.property, QBrush(*color));
            break;
        }
    }
}

} // namespace

void LMTextFormatCoding::encodeCharFormat(LMKeyedArchiver &coder, const QTextCharFormat &format)
{
    encodeAttributes(coder, format, kCharAttributes);
}

QTextCharFormat LMTextFormatCoding::decodeCharFormat(LMKeyedUnarchiver &coder)
{
    QTextCharFormat format;
    decodeAttributes(coder, format, kCharAttributes);
    // Clamping comes after the table's range check: a point size of 200000 is already gone and
    // leaves the size unset, while 50000 passes the table and is left to the clamp.
    return LMFontSizeLimit::clampedCharFormat(format);
}

void LMTextFormatCoding::encodeBlockFormat(LMKeyedArchiver &coder, const QTextBlockFormat &format)
{
    encodeAttributes(coder, format, kBlockAttributes);
}

QTextBlockFormat LMTextFormatCoding::decodeBlockFormat(LMKeyedUnarchiver &coder)
{
    QTextBlockFormat format;
    decodeAttributes(coder, format, kBlockAttributes);
    return format;
}

QString LMTextFormatCoding::fontDescription(const QFont &font)
{
    return font.toString();
}

// Reads what fontDescription writes. Unlike decodeCharFormat, which drops just the size when it is
// too large, this rejects the whole font.
std::optional<QFont> LMTextFormatCoding::fontFromDescription(const QString &description)
{
    QFont font;
    if (description.isEmpty() || !font.fromString(description))
        return std::nullopt;
    // A QFont has its size in points or in pixels, and the other getter returns -1, which passes.
    // A 12-point font is thus judged by its point size alone.
    if (font.pointSizeF() > kMaxFontSize || font.pixelSize() > kMaxFontSize)
        return std::nullopt;
    return LMFontSizeLimit::clampedFont(font);
}
