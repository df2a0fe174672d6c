#pragma once

#include "LMBatchSave.h"
#include "LMPhotoRunKind.h"

#include <QList>
#include <atomic>
#include <functional>
#include <memory>

class LMBatchManifest;

// The batch save of one shard: the photos it takes of the whole list, under the names
// planned from the whole list, each written photo recorded in the manifest before the
// next is reported.
class LMBatchJob : public LMPhotoRunKind
{
public:
    struct Outcome {
        qint64 index = 0;
        bool written = false;
        QString output; // the file written
        QString reason; // why nothing was written
    };
    using Finished = std::function<void(const Outcome &)>;

    // taken: by index of the whole list, whether this shard writes the photo.
    LMBatchJob(const QString &folder, const LMSaveOptions &options, QList<bool> taken, LMBatchManifest *manifest,
               QString digest);

    // Wraps each photo's composition so that a photo that cannot be decoded is told apart
    // from one that cannot be written; call on the list before the run is made.
    void watchDecoding(QList<LMRunPhoto> &photos);
    void setFinished(Finished finished) { m_finished = std::move(finished); }
    LMBatchSave &save() { return m_save; }

    LMPhotoRunEvent::Activity activity() const override { return m_save.activity(); }
    bool takes(qint64 index) const override { return m_taken.value(index); }
    void runStarts(const QList<LMRunPhoto> &photos) override { m_save.runStarts(photos); }
    void prepare(qint64 index, const LMRunPhoto &photo) override { m_save.prepare(index, photo); }
    Result complete(qint64 index, const LMRunPhoto &photo) override;

private:
    QString failureReason(qint64 index) const;

    LMBatchSave m_save;
    QList<bool> m_taken;
    LMBatchManifest *m_manifest;
    QString m_digest;
    QString m_folder;
    std::shared_ptr<std::vector<std::atomic<bool>>> m_undecodable;
    Finished m_finished;
};
