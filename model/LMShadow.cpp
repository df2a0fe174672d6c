/*
 * Stores a shadow as three keyed values in the scope the caller has open, and rebuilds it on top
 * of a default shadow.
 */
#include "LMShadow.h"

#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <algorithm>

namespace {
const QString kColorKey = QStringLiteral("LMShadowColor");
const QString kOffsetKey = QStringLiteral("LMShadowOffset");
const QString kBlurRadiusKey = QStringLiteral("LMShadowBlurRadius");
} // namespace

void LMShadow::encodeWithCoder(LMKeyedArchiver &coder) const
{
    coder.encodeColor(kColorKey, color);
    coder.encodeSize(kOffsetKey, offset);
    coder.encodeDouble(kBlurRadiusKey, blurRadius);
}

LMShadow LMShadow::initWithCoder(LMKeyedUnarchiver &coder)
{
    LMShadow shadow;
    if (const auto decodedColor = coder.decodeColor(kColorKey))
        shadow.color = *decodedColor;
    shadow.offset = coder.decodeSize(kOffsetKey);
    // 0.0 must stay the first argument: 0.0 < NaN is false, so NaN gives 0, as -3 does.
    shadow.blurRadius = std::max(0.0, coder.decodeDouble(kBlurRadiusKey));
    return shadow;
}
