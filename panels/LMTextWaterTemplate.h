#pragma once

#include "LMTextWatermarkItem.h"

#include <QList>
#include <QSizeF>
#include <memory>

// Keys of a stored text template.
inline constexpr char kLMTextWaterTemplateItem[] = "LMTextWaterTemplateItem";
inline constexpr char kLMPhotoSize[] = "LMPhotoSize";

// A stored text watermark: a clone of the watermark, in the space of the photo it was
// taken from, and that photo's nominal size.
struct LMTextWaterTemplate {
    std::shared_ptr<LMTextWatermarkItem> item;
    QSizeF photoSize;
};

using LMTextWaterTemplateList = QList<LMTextWaterTemplate>;
