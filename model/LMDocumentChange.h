#pragma once

#include <QList>
#include <QtGlobal>
#include <memory>

class LMImageItemDataItem;

// What one operation of LMPhotoDocument changed.
struct LMDocumentChange {
    enum class Aspect {
        PhotoMembership, // photos added to or removed from the list
        PhotoOrder,      // photos moved within the list
        WatermarkMembership,
        WatermarkOrder,
        Frame,           // the watermark's rectangle
        Angle,
        Style,           // shadow, transparency
        Text,            // the text's content or format
    };

    Aspect aspect = Aspect::PhotoMembership;
    // The photo whose watermarks changed; null for changes of the photo list.
    std::shared_ptr<LMImageItemDataItem> photo;
    // The watermark concerned: for order changes its new index; -1 for several or none.
    qint64 watermarkIndex = -1;
    // For membership: true when entries were added, false when removed.
    bool added = false;
    // The document's revision once the change is made.
    quint64 revision = 0;
    // For photo membership: the photos added or removed.
    QList<std::shared_ptr<LMImageItemDataItem>> photos;

    bool isPhotoListChange() const { return aspect == Aspect::PhotoMembership || aspect == Aspect::PhotoOrder; }
};
