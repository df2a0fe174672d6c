#include "LMStreamedJpegSave.h"

#include "LMComposer.h"
#include "LMFileTypes.h"
#include "LMFrameBufferPool.h"
#include "LMJpegRowReader.h"
#include "LMJpegRowWriter.h"
#include "LMPhotoReader.h"
#include "LMPhotoSnapshot.h"

#include <QFile>
#include <QImage>
#include <QRegion>
#include <algorithm>
#include <vector>

namespace {

// The watermarks onto the band's rows [y, y + count) of a photo of size, where they touch.
void composeBand(QImage &band, int y, int count, const QSize &size, const QRegion &touched,
                 const LMPhotoSnapshot &snapshot)
{
    const QRect under = (touched & QRect(0, y, size.width(), count)).boundingRect();
    if (under.isEmpty())
        return;
    const qsizetype bpl = band.bytesPerLine();
    // A view on the band's own pixels, so the compositor draws into them in place.
    uchar *first = band.bits() + (under.y() - y) * bpl + under.x() * 4;
    std::vector<LMComposer::Region> regions{
        {QImage(first, under.width(), under.height(), bpl, QImage::Format_RGB32), under.topLeft()}};
    LMComposer::composeRegions(regions, size, snapshot);
}

} // namespace

struct LMStreamedJpegSave::Data {
    LMPhotoSnapshot snapshot;
    QFile file;
    std::unique_ptr<LMJpegRowReader> reader;
    bool serves = false;
};

LMStreamedJpegSave::LMStreamedJpegSave(const LMPhotoSnapshot &snapshot)
    : d(std::make_unique<Data>())
{
    d->snapshot = snapshot;
    const QString path = snapshot.path();
    const QSize size = snapshot.photoSize().toSize();
    // The watermarks were placed on the photo as it was when added; a file changed since
    // takes the whole path, as do pixels turned upright on reading.
    LMPhotoReader photo(path);
    if (!photo.decodesStoredJpeg() || photo.pixelSize() != size)
        return;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::ReadOnly))
        return;
    d->reader = std::make_unique<LMJpegRowReader>(&d->file);
    // Without watermarks a grey frame stays grey, and the whole path writes it so.
    const bool composed = snapshot.markCount() > 0;
    d->serves = d->reader->isValid() && d->reader->size() == size && (composed || !d->reader->isGrey());
}

LMStreamedJpegSave::~LMStreamedJpegSave() = default;

bool LMStreamedJpegSave::servesSaveType(const QString &saveType)
{
    const LMFileTypes::SaveFormat *format = LMFileTypes::saveFormatForExtension(saveType);
    return format && format->encoder == QByteArrayLiteral("jpeg");
}

bool LMStreamedJpegSave::servesPhoto() const
{
    return d->serves;
}

QSize LMStreamedJpegSave::size() const
{
    return d->serves ? d->reader->size() : QSize();
}

QColorSpace LMStreamedJpegSave::colorSpace() const
{
    return d->serves ? d->reader->colorSpace() : QColorSpace();
}

int LMStreamedJpegSave::bandRows(const QSize &size)
{
    const qint64 rowBytes = std::max<qint64>(1, qint64(size.width()) * 4);
    const qint64 rows = std::min<qint64>(kBandBytes / rowBytes, (size.height() + 7) / 8);
    return int(std::clamp<qint64>(rows, 16, std::max(16, size.height())));
}

bool LMStreamedJpegSave::write(QIODevice *device, int quality, const LMEmbeddedMetadata &metadata,
                               const QByteArray &icc, const std::function<bool()> &abandoned)
{
    m_decodingFailed = false;
    if (!d->serves)
        return false;
    LMJpegRowReader &reader = *d->reader;
    const QSize size = reader.size();
    const int bandHeight = std::min(bandRows(size), size.height());
    // Grey files too decode into 32-bit rows: the pixels their frame gets when composed.
    QImage band = LMFrameBufferPool::image(QSize(size.width(), bandHeight), QImage::Format_RGB32);
    if (band.isNull() || !reader.start(QImage::Format_RGB32)) {
        m_decodingFailed = !band.isNull();
        return false;
    }
    // The resolution the whole frame would carry, read back as the encoder reads it.
    reader.describe(band);
    LMJpegRowWriter writer(device);
    if (!writer.start(size, LMJpegRowWriter::dotsPerInch(band.dotsPerMeterX()),
                      LMJpegRowWriter::dotsPerInch(band.dotsPerMeterY()), quality, metadata, icc))
        return false;
    const bool composed = d->snapshot.markCount() > 0;
    const QRegion touched = composed ? LMComposer::touchedRegion(size, d->snapshot) : QRegion();
    // Layers of shadowed watermarks are made once for all the bands, before the first.
    const LMComposer::LayerSharing layers;
    if (!touched.isEmpty())
        LMComposer::drawSharedLayers(size, d->snapshot);
    uchar *const bits = band.bits();
    const qsizetype bpl = band.bytesPerLine();
    std::vector<uchar *> rows(static_cast<size_t>(bandHeight));
    for (int i = 0; i < bandHeight; ++i)
        rows[size_t(i)] = bits + i * bpl;
    for (int y = 0; y < size.height(); y += bandHeight) {
        if (abandoned && abandoned())
            return false;
        const int count = std::min(bandHeight, size.height() - y);
        if (!reader.readRows(rows.data(), count)) {
            m_decodingFailed = true;
            return false;
        }
        composeBand(band, y, count, size, touched, d->snapshot);
        if (!writer.writeRows(rows.data(), count))
            return false;
    }
    if (!reader.finish()) {
        m_decodingFailed = true;
        return false;
    }
    return writer.finish();
}
