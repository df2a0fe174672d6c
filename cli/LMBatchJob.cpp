#include "LMBatchJob.h"

#include "LMBatchManifest.h"

#include <QCoreApplication>
#include <QFileInfo>

LMBatchJob::LMBatchJob(const QString &folder, const LMSaveOptions &options, QList<bool> taken,
                       LMBatchManifest *manifest, QString digest)
    : m_save(folder, options)
    , m_taken(std::move(taken))
    , m_manifest(manifest)
    , m_digest(std::move(digest))
    , m_folder(folder)
{
    m_save.setPlannedNames(true);
}

void LMBatchJob::watchDecoding(QList<LMRunPhoto> &photos)
{
    m_undecodable = std::make_shared<std::vector<std::atomic<bool>>>(size_t(photos.size()));
    for (qsizetype i = 0; i < photos.size(); ++i) {
        std::function<QImage()> compose = std::move(photos[i].compose);
        photos[i].compose = [compose, flags = m_undecodable, i] {
            QImage image = compose ? compose() : QImage();
            if (image.isNull())
                (*flags)[size_t(i)] = true;
            return image;
        };
    }
}

LMPhotoRunKind::Result LMBatchJob::complete(qint64 index, const LMRunPhoto &photo)
{
    Result result = m_save.complete(index, photo);
    Outcome outcome{index, result.succeeded, result.output, {}};
    if (result.succeeded && m_manifest
        && !m_manifest->append(LMBatchManifest::entryFor(photo.path, result.output, m_digest))) {
        // Written, but a resumed run would not know it: the run stops being trusted here.
        outcome.reason = QCoreApplication::translate("LMBatchJob", "written, but the manifest could not be appended");
        outcome.written = false;
        result.succeeded = false;
    } else if (!result.succeeded) {
        outcome.reason = failureReason(index);
    }
    if (m_finished)
        m_finished(outcome);
    return result;
}

QString LMBatchJob::failureReason(qint64 index) const
{
    if (m_undecodable && (*m_undecodable)[size_t(index)])
        return QCoreApplication::translate("LMBatchJob", "cannot be read as a photo");
    return QCoreApplication::translate("LMBatchJob", "cannot be written into %1").arg(m_folder);
}
