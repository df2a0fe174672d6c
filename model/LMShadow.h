#pragma once

#include <QColor>
#include <QLatin1StringView>
#include <QSizeF>

class LMKeyedArchiver;
class LMKeyedUnarchiver;

// The shadow drawn under a watermark: colour with alpha, offset along the photo's axes
// (width to the right, height upward) and blur radius, both in photo units.
struct LMShadow {
    static constexpr QLatin1StringView kArchiveClassName{"LMShadow"};

    QColor color = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f / 3.0f);
    QSizeF offset = QSizeF(0.0, 0.0);
    double blurRadius = 0.0;

    bool operator==(const LMShadow &other) const
    {
        return color == other.color && offset == other.offset && blurRadius == other.blurRadius;
    }
    bool operator!=(const LMShadow &other) const { return !(*this == other); }

    // Writes the keys of the scope being coded. A key that is missing or unusable
    // decodes as the default's value; a negative blur radius as 0.
    void encodeWithCoder(LMKeyedArchiver &coder) const;
    static LMShadow initWithCoder(LMKeyedUnarchiver &coder);
};
