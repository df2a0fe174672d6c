#include "LMPhotoSnapshot.h"

#include "LMPhotoSnapshotData.h"
#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMTextTokens.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The file is read only when some text has a token.
void expandTokens(std::vector<LMComposeMark> &marks, const QString &path, const QSizeF &photoSize, qint64 counter)
{
    std::optional<LMPhotoFacts> facts;
    for (LMComposeMark &mark : marks) {
        if (mark.kind != LMComposeMark::Kind::Text || !LMTextTokens::hasTokens(mark.text.plainText()))
            continue;
        if (!facts)
            facts = LMPhotoFacts::read(path, photoSize.toSize());
        mark.text = LMTextTokens::expand(mark.text, *facts, counter).detached();
    }
}

} // namespace

LMPhotoSnapshot LMPhotoSnapshot::capture(const QString &path, const QSizeF &photoSize,
                                         const LMWatermarkList &watermarks, qint64 skipTextIndex, qint64 counter)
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
    expandTokens(data->marks, path, photoSize, counter);
    LMPhotoSnapshot snapshot;
    snapshot.d = std::move(data);
    return snapshot;
}

QStringList LMPhotoSnapshot::markTexts() const
{
    QStringList texts;
    for (const LMComposeMark &mark : d->marks) {
        if (mark.kind == LMComposeMark::Kind::Text)
            texts.append(mark.text.plainText());
    }
    return texts;
}

QString LMPhotoSnapshot::path() const { return d->path; }

QSizeF LMPhotoSnapshot::photoSize() const { return d->photoSize; }

int LMPhotoSnapshot::markCount() const { return int(d->marks.size()); }

QSize LMPhotoSnapshot::outputSize(const QSizeF &photoSize, int longEdge)
{
    const QSize full = photoSize.toSize();
    const int own = std::max(full.width(), full.height());
    if (longEdge <= 0 || longEdge >= own)
        return full;
    const double factor = double(longEdge) / own;
    return QSize(std::max(1, int(std::lround(full.width() * factor))), std::max(1, int(std::lround(full.height() * factor))));
}

QImage LMPhotoSnapshot::composeForSave(int longEdge) const
{
    const QSize size = outputSize(d->photoSize, longEdge);
    if (size == d->photoSize.toSize())
        return composeForSave();
    QImage photo = LMImageIO::decodeScaled(d->path, size);
    if (photo.isNull())
        return {};
    if (photo.size() != size)
        photo = LMImageIO::resizedForDisplay(photo, size);
    LMComposer::compose(photo, *this,
                        QSizeF(size.width() / d->photoSize.width(), size.height() / d->photoSize.height()));
    return photo;
}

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
