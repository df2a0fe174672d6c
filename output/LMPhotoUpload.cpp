#include "LMPhotoUpload.h"

LMPhotoUpload::LMPhotoUpload(Sender sender)
    : m_sender(std::move(sender))
{
}

void LMPhotoUpload::runStarts(const QList<LMRunPhoto> &photos)
{
    m_composed.clear();
    m_composed.resize(size_t(photos.size()));
}

void LMPhotoUpload::prepare(qint64 index, const LMRunPhoto &photo)
{
    if (photo.compose)
        m_composed[size_t(index)] = photo.compose();
}

LMPhotoRunKind::Result LMPhotoUpload::complete(qint64 index, const LMRunPhoto &)
{
    // Taken out first, so the pixels go as soon as the photo has been sent.
    const QImage image = std::move(m_composed[size_t(index)]);
    if (image.isNull() || !m_sender)
        return {};
    return {m_sender(image), QString()};
}
