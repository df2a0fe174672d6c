#pragma once

#include "LMPhotoRunKind.h"

#include <QImage>
#include <functional>
#include <vector>

// The upload as a kind of run (LMPhotoRun): every photo of the list composed at full
// resolution on a worker, then handed, in list order and one at a time, to a sender that
// returns once the photo has been sent. The sender is the application's; the core knows
// no network.
class LMPhotoUpload : public LMPhotoRunKind
{
public:
    // Sends one composed photo and blocks until it has gone; true on success. Runs on the
    // run's thread, never the main thread.
    using Sender = std::function<bool(const QImage &photo)>;

    explicit LMPhotoUpload(Sender sender);

    LMPhotoRunEvent::Activity activity() const override { return LMPhotoRunEvent::Activity::Uploading; }
    void runStarts(const QList<LMRunPhoto> &photos) override;
    void prepare(qint64 index, const LMRunPhoto &photo) override;
    Result complete(qint64 index, const LMRunPhoto &photo) override;

private:
    Sender m_sender;
    // Each photo's composed image, from its prepare() to its complete().
    std::vector<QImage> m_composed;
};
