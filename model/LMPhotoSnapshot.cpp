#include "LMPhotoSnapshot.h"

#include "LMPhotoSnapshotData.h"
#include "LMComposer.h"
#include "LMImageIO.h"

LMPhotoSnapshot::LMPhotoSnapshot()
    : d(std::make_shared<Data>())
{
}

LMPhotoSnapshot::~LMPhotoSnapshot() = default;

LMPhotoSnapshot::LMPhotoSnapshot(const LMPhotoSnapshot &other) = default;

LMPhotoSnapshot &LMPhotoSnapshot::operator=(const LMPhotoSnapshot &other) = default;

LMPhotoSnapshot::LMPhotoSnapshot(LMPhotoSnapshot &&other) noexcept
    : d(std::exchange(other.d, std::make_shared<Data>()))
{
}

LMPhotoSnapshot &LMPhotoSnapshot::operator=(LMPhotoSnapshot &&other) noexcept
{
    std::swap(d, other.d);
    return *this;
}

LMPhotoSnapshot LMPhotoSnapshot::capture(const QString &path, const QSizeF &photoSize,
                                         const LMWatermarkList &watermarks, qint64 skipTextIndex)
{
    auto data = std::make_shared<Data>();
    data->path = path;
    data->photoSize = photoSize;
    data->marks.reserve(size_t(watermarks.size()));
    for (qsizetype i = 0; i < watermarks.size(); ++i) {
        const LMWatermarkBaseItem *item = watermarks.at(i).get();
        if (!item || (i == skipTextIndex && item->hasProperty(LMWatermarkProperty::Text)))
            continue;
        data->marks.push_back(item->composeMark());
    }
    LMPhotoSnapshot snapshot;
    snapshot.d = std::move(data);
    return snapshot;
}

QString LMPhotoSnapshot::path() const { return d->path; }

QSizeF LMPhotoSnapshot::photoSize() const { return d->photoSize; }

int LMPhotoSnapshot::markCount() const { return int(d->marks.size()); }

QImage LMPhotoSnapshot::composeForSave() const
{
    // The shadowed watermarks are drawn on their layers while the photo decodes, for the
    // size read when the photo was added; a file changed since is composed afresh.
    const std::unique_ptr<LMComposer::Prepared> prepared = LMComposer::prepare(d->photoSize.toSize(), *this);
    QImage photo = LMImageIO::decode(d->path);
    if (photo.isNull())
        return {};
    LMComposer::finish(photo, *prepared);
    return photo;
}
