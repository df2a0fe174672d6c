#pragma once

#include "LMDisplayPhotoCache.h"

#include <QImage>
#include <memory>

class LMImageItemDataItem;

// The shown photo with its watermarks, composed at display size and kept between paints,
// so that a repaint that changes no watermark (a hover, a new selection, a frame drawn
// over it) composes nothing. It is composed again when the photo, the revision of its
// watermarks, the text left out while it is edited in place or the decoded photo under
// it (and with it the size) is another.
class LMComposedDisplay
{
public:
    // The composition of item's watermarks over photo, the text at hiddenText left out,
    // marked with the screen's devicePixelRatio.
    const QImage &composed(const std::shared_ptr<LMImageItemDataItem> &item,
                           const LMDisplayPhotoCache::Photo &photo, qint64 hiddenText, double devicePixelRatio);

    // Lets go of the kept composition.
    void clear();

private:
    struct Key {
        std::weak_ptr<LMImageItemDataItem> item;
        quint64 revision = 0;
        qint64 hiddenText = -1;
        qint64 photoKey = 0;
    };

    bool matches(const LMImageItemDataItem &item, qint64 photoKey, qint64 hiddenText) const;

    Key m_key;
    QImage m_composed;
};
