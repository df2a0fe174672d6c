#include "LMBatchSave.h"

#include "LMFileTypes.h"
#include "LMImageIO.h"
#include "LMMetadataCopier.h"
#include "LMSafeFileWriter.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>

namespace {

constexpr char kBeingSaved[] = " being saved,";
constexpr char kSuccessfullySaved[] = " successfully saved,";
constexpr char kCouldNotBeSaved[] = " could not be saved,";

} // namespace

LMBatchSave::LMBatchSave(const QString &folder, const LMSaveOptions &options, QList<Photo> photos,
                         QList<qint64> selection)
    : m_folder(folder)
    , m_options(options)
    , m_photos(std::move(photos))
    , m_selection(std::move(selection))
    , m_naming(options, m_photos.size())
    , m_encoder(&LMBatchSave::encode)
{
    std::sort(m_selection.begin(), m_selection.end());
}

LMBatchSave::Outcome LMBatchSave::saveData(const std::atomic<bool> &cancel, const Report &report)
{
    Outcome outcome;
    const qint64 n = m_photos.size();
    const double step = n > 0 ? 100.0 / double(n) : 0.0;
    double progress = 0.0;
    for (qint64 i = 0; i < n; ++i) {
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        if (!isSelected(i))
            continue;
        const Photo &photo = m_photos.at(i);
        const QString fileName = QFileInfo(photo.path).fileName();
        report({QString::fromLatin1(kLMBeginUpload), fileName, stateText(kBeingSaved, n)});

        m_current = i;
        m_currentCounter = m_naming.freeCounter(m_folder, photo.path, i);
        const QString written = formatImage(photo.compose ? photo.compose() : QImage(), m_options.formatIndex,
                                            m_folder, m_naming.candidate(photo.path, i, m_currentCounter));
        progress += step;
        if (written.isEmpty())
            outcome.failedNames << fileName;
        else
            outcome.writtenPaths << m_folder + QLatin1Char('/') + written;
        report({QString::fromLatin1(kLMProcessUpload), fileName,
                stateText(written.isEmpty() ? kCouldNotBeSaved : kSuccessfullySaved, n), progress});
    }
    m_current = -1;
    return outcome;
}

QString LMBatchSave::formatImage(QImage image, int formatIndex, const QString &savePath, const QString &saveName)
{
    if (image.isNull())
        return {};
    const QString encoding = encodingForIndex(formatIndex);
    const bool holdsMetadata = LMMetadataCopier::formatHoldsMetadata(encoding) && m_current >= 0;
    const LMMetadataCopier metadata(holdsMetadata ? m_photos.at(m_current).path : QString());
    // A photo composed without its profile gets the file's: the encoder embeds it best.
    // The image is ours alone here, so this copies no pixels.
    if (!image.colorSpace().isValid() && !metadata.iccProfile().isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(metadata.iccProfile());
        if (space.isValid())
            image.setColorSpace(space);
    }
    const QSize pixelSize = image.size();
    LMImageIO::convertForWriting(image, encoding);
    LMSafeFileWriter writer(savePath);
    const bool encoded = writer.write(
        [&](QIODevice *device) {
            const bool ok = m_encoder(image, device, encoding);
            // The metadata step reads the whole file back: the pixels need not wait for it.
            image = QImage();
            return ok;
        },
        [&](const QString &tempPath) { metadata.writeTo(tempPath, encoding, pixelSize); });
    if (!encoded)
        return {};

    QString name = saveName;
    for (;;) {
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
        if (m_current < 0)
            return {};
        // Taken since it was chosen: the photo's next free name.
        const QString &path = m_photos.at(m_current).path;
        m_currentCounter = m_naming.freeCounter(savePath, path, m_current, m_currentCounter + 1);
        name = m_naming.candidate(path, m_current, m_currentCounter);
    }
}

QString LMBatchSave::encodingForIndex(int formatIndex)
{
    return LMFileTypes::saveFormat(formatIndex).extension;
}

bool LMBatchSave::encode(const QImage &image, QIODevice *device, const QString &saveType)
{
    return LMImageIO::writeStreaming(image, device, saveType);
}

QString LMBatchSave::stateText(const char *state, qint64 n)
{
    return QString::fromLatin1(state) + QString::number(n) + QStringLiteral(" in total.");
}

bool LMBatchSave::isSelected(qint64 index) const
{
    return m_selection.isEmpty() || std::binary_search(m_selection.begin(), m_selection.end(), index);
}
