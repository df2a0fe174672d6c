#include "LMBatchSave.h"

#include "LMComposer.h"
#include "LMFileTypes.h"
#include "LMFrameBufferPool.h"
#include "LMImageIO.h"
#include "LMLosslessJpegSave.h"
#include "LMMetadataCopier.h"
#include "LMParallelBands.h"
#include "LMPhotoSnapshot.h"
#include "LMSafeFileWriter.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <optional>
#include <sys/sysinfo.h>

namespace {

constexpr char kBeingSaved[] = " being saved,";
constexpr char kSuccessfullySaved[] = " successfully saved,";
constexpr char kCouldNotBeSaved[] = " could not be saved,";

// What the kernel could give without swapping: MemAvailable, or the free memory when the
// kernel does not say.
qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemAvailable:")) {
                const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong();
                if (kib > 0)
                    return kib * 1024;
            }
        }
    }
    struct sysinfo info;
    if (::sysinfo(&info) == 0)
        return qint64(info.freeram) * info.mem_unit;
    return qint64(1) << 30;
}

} // namespace

LMBatchSave::LMBatchSave(const QString &folder, const LMSaveOptions &options, QList<Photo> photos,
                         QList<qint64> selection)
    : m_folder(folder)
    , m_options(options)
    , m_photos(std::move(photos))
    , m_selection(std::move(selection))
    , m_naming(options, m_photos.size())
    , m_encoder(&LMBatchSave::encode)
    , m_limits(defaultLimits())
{
    std::sort(m_selection.begin(), m_selection.end());
}

LMBatchSave::Photo LMBatchSave::Photo::fromSnapshot(LMPhotoSnapshot snapshot)
{
    const QString path = snapshot.path();
    const QSize pixelSize = snapshot.photoSize().toSize();
    auto shared = std::make_shared<const LMPhotoSnapshot>(std::move(snapshot));
    return {path, [shared] { return shared->composeForSave(); }, pixelSize, shared};
}

LMBatchSave::Outcome LMBatchSave::saveData(const std::atomic<bool> &cancel, const Report &report)
{
    // The photos of a batch carry equal watermarks: each layer is drawn once a photo size.
    const LMComposer::LayerSharing sharedLayers;
    // Each photo's decoded frame takes the memory of one saved before it.
    const LMFrameBufferPool::Reuse frameReuse;
    Outcome outcome;
    const qint64 n = m_photos.size();
    const double step = n > 0 ? 100.0 / double(n) : 0.0;
    double progress = 0.0;
    std::vector<qint64> order;
    qint64 largest = 0;
    for (qint64 i = 0; i < n; ++i) {
        if (isSelected(i))
            order.push_back(i);
        largest = std::max(largest, bytesInHand(m_photos.at(i).pixelSize));
    }
    std::vector<std::unique_ptr<LMSafeFileWriter>> encoded(order.size());
    const auto fileName = [&](int item) { return QFileInfo(m_photos.at(order[size_t(item)]).path).fileName(); };

    LMOrderedWorkers::Callbacks callbacks;
    callbacks.cost = [&](int item) {
        const QSize size = m_photos.at(order[size_t(item)]).pixelSize;
        // A photo of unknown size may be as large as any.
        return size.isEmpty() ? largest : bytesInHand(size);
    };
    callbacks.mayStart = [&](int) { return !cancel.load(); };
    // With a worker on every core, a helper drawing a photo's layers ahead only competes
    // with the workers: each draws its own.
    const qint64 workersInUse = std::min<qint64>(m_limits.workers, qint64(order.size()));
    const bool coresBusy = workersInUse > 1 && workersInUse >= QThread::idealThreadCount();
    callbacks.work = [&](int item) {
        std::optional<LMParallelBands::StartedRunsHere> drawHere;
        if (coresBusy)
            drawHere.emplace();
        const qint64 index = order[size_t(item)];
        const Photo &photo = m_photos.at(index);
        encoded[size_t(item)] = saveLosslessJpeg(photo);
        if (!encoded[size_t(item)])
            encoded[size_t(item)] =
                encodeToTemporary(photo.compose ? photo.compose() : QImage(), m_options.formatIndex, m_folder, index);
    };
    callbacks.begun = [&](int item) {
        report({QString::fromLatin1(kLMBeginUpload), fileName(item), stateText(kBeingSaved, n)});
    };
    callbacks.finished = [&](int item) {
        const qint64 index = order[size_t(item)];
        QString written;
        if (const std::unique_ptr<LMSafeFileWriter> writer = std::move(encoded[size_t(item)])) {
            const QString &path = m_photos.at(index).path;
            written = place(*writer, m_folder, index, m_naming.freeCounter(m_folder, path, index));
        }
        progress += step;
        if (written.isEmpty())
            outcome.failedNames << fileName(item);
        else
            outcome.writtenPaths << m_folder + QLatin1Char('/') + written;
        report({QString::fromLatin1(kLMProcessUpload), fileName(item),
                stateText(written.isEmpty() ? kCouldNotBeSaved : kSuccessfullySaved, n), progress});
    };

    LMOrderedWorkers workers(m_limits);
    outcome.cancelled = workers.run(int(order.size()), callbacks) < int(order.size());
    m_peaks = workers.peaks();
    return outcome;
}

QString LMBatchSave::formatImage(QImage image, int formatIndex, const QString &savePath, const QString &saveName)
{
    const std::unique_ptr<LMSafeFileWriter> writer = encodeToTemporary(std::move(image), formatIndex, savePath, -1);
    if (!writer)
        return {};
    if (m_beforePlace)
        m_beforePlace(savePath + QLatin1Char('/') + saveName);
    return writer->place(saveName) == LMSafeFileWriter::Placed::Done ? saveName : QString();
}

std::unique_ptr<LMSafeFileWriter> LMBatchSave::encodeToTemporary(QImage image, int formatIndex,
                                                                 const QString &savePath, qint64 index) const
{
    if (image.isNull())
        return {};
    const QString encoding = encodingForIndex(formatIndex);
    const bool holdsMetadata = LMMetadataCopier::formatHoldsMetadata(encoding) && index >= 0;
    const LMMetadataCopier metadata(holdsMetadata ? m_photos.at(index).path : QString());
    // A photo composed without its profile gets the file's: the encoder embeds it best.
    // The image is ours alone here, so this copies no pixels.
    if (!image.colorSpace().isValid() && !metadata.iccProfile().isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(metadata.iccProfile());
        if (space.isValid())
            image.setColorSpace(space);
    }
    const QSize pixelSize = image.size();
    LMImageIO::convertForWriting(image, encoding);
    // The encoder writes the metadata as it encodes where it can; otherwise the file gets it
    // once encoded.
    LMEmbeddedMetadata embedded;
    const bool streamed = metadata.isEmpty()
        || (metadata.embedded(pixelSize, encoding, &embedded) && LMImageIO::writesMetadata(image, encoding, embedded));
    if (!streamed)
        embedded = {};
    auto writer = std::make_unique<LMSafeFileWriter>(savePath);
    const bool encoded = writer->write(
        [&](QIODevice *device) {
            const bool ok = m_encoder(image, device, encoding, embedded);
            // Writing metadata afterwards reads the whole file back: the pixels need not wait.
            image = QImage();
            return ok;
        },
        [&](const QString &tempPath) {
            if (!streamed)
                metadata.writeTo(tempPath, encoding, pixelSize);
        });
    return encoded ? std::move(writer) : nullptr;
}

std::unique_ptr<LMSafeFileWriter> LMBatchSave::saveLosslessJpeg(const Photo &photo) const
{
    if (!m_options.keepJpegQuality || !photo.snapshot || !LMLosslessJpegSave::servesSaveType(m_options.saveType()))
        return {};
    auto writer = std::make_unique<LMSafeFileWriter>(m_folder);
    if (!writer->write([&](QIODevice *device) { return LMLosslessJpegSave::save(*photo.snapshot, device); }))
        return {};
    return writer;
}

QString LMBatchSave::place(LMSafeFileWriter &writer, const QString &savePath, qint64 index, int counter)
{
    const QString &path = m_photos.at(index).path;
    for (;;) {
        const QString name = m_naming.candidate(path, index, counter);
        if (m_beforePlace)
            m_beforePlace(savePath + QLatin1Char('/') + name);
        switch (writer.place(name)) {
        case LMSafeFileWriter::Placed::Done:
            return name;
        case LMSafeFileWriter::Placed::Failed:
            return {};
        case LMSafeFileWriter::Placed::NameTaken:
            break;
        }
        // Taken since it was chosen: the photo's next free name.
        counter = m_naming.freeCounter(savePath, path, index, counter + 1);
    }
}

LMOrderedWorkers::Limits LMBatchSave::defaultLimits()
{
    LMOrderedWorkers::Limits limits;
    limits.workers = std::max(1, QThread::idealThreadCount());
    limits.memoryBytes = availableMemory() / 2;
    return limits;
}

qint64 LMBatchSave::bytesInHand(const QSize &pixelSize)
{
    if (pixelSize.isEmpty())
        return 0;
    return qint64(double(pixelSize.width()) * double(pixelSize.height()) * kBytesPerPixelInHand);
}

QString LMBatchSave::encodingForIndex(int formatIndex)
{
    return LMFileTypes::saveFormat(formatIndex).extension;
}

bool LMBatchSave::encode(const QImage &image, QIODevice *device, const QString &saveType,
                         const LMEmbeddedMetadata &metadata)
{
    return LMImageIO::writeStreaming(image, device, saveType, metadata);
}

QString LMBatchSave::stateText(const char *state, qint64 n)
{
    return QString::fromLatin1(state) + QString::number(n) + QStringLiteral(" in total.");
}

bool LMBatchSave::isSelected(qint64 index) const
{
    return m_selection.isEmpty() || std::binary_search(m_selection.begin(), m_selection.end(), index);
}
