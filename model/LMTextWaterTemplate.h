#pragma once

#include "LMTextWatermarkItem.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QSizeF>
#include <memory>
#include <optional>

// Where the text template list is stored, and the keys of one template.
inline constexpr char kLMTextWaterTemplateData[] = "LMTextWaterTemplateData";
inline constexpr char kLMTextWaterTemplateItem[] = "LMTextWaterTemplateItem";
inline constexpr char kLMPhotoSize[] = "LMPhotoSize";

// A stored text watermark: a clone of the watermark, in the space of the photo it was
// taken from, and that photo's nominal size.
struct LMTextWaterTemplate {
    // The archived class of one template.
    static constexpr QLatin1StringView kArchiveClassName{"LMTextWaterTemplate"};

    std::shared_ptr<LMTextWatermarkItem> item;
    QSizeF photoSize;
};

using LMTextWaterTemplateList = QList<LMTextWaterTemplate>;

// The keyed archive of the list, as it is stored under kLMTextWaterTemplateData.
QByteArray archivedTextWaterTemplates(const LMTextWaterTemplateList &templates);
// None when data holds no template list. Entries that cannot be decoded are left out
// and counted in lost, so the caller can keep the stored data aside.
std::optional<LMTextWaterTemplateList> unarchivedTextWaterTemplates(const QByteArray &data, qsizetype *lost = nullptr);
