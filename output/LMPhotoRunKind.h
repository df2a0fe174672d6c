#pragma once

#include "LMPhotoRunEvent.h"
#include "LMRunPhoto.h"

#include <QList>
#include <QString>
#include <functional>

// What a run does to each photo: the batch save writes it into a folder; an upload sends
// it. The run (LMPhotoRun) does the rest: the order, the workers and their memory, cancel,
// the events and the summary.
//
// prepare() runs on the run's workers, for several photos at once; complete() runs for
// each photo in list order on the thread that runs the run, once its prepare() returned.
// Whatever must follow the list's order (names, a peer taking one photo at a time) goes
// into complete(). Calls for different photos may overlap; a kind keeps each photo's
// state by index.
class LMPhotoRunKind
{
public:
    struct Result {
        bool succeeded = false;
        QString output; // what the photo produced, e.g. the file written; may be empty
        QString reason; // why it failed, in the user's words; may be empty
    };

    virtual ~LMPhotoRunKind() = default;

    virtual LMPhotoRunEvent::Activity activity() const = 0;
    // Whether the photo at index is part of the run; by default every photo is.
    virtual bool takes(qint64 index) const;
    // Before the first photo, on the thread that runs the run: the whole list.
    virtual void runStarts(const QList<LMRunPhoto> &photos);
    // On a worker.
    virtual void prepare(qint64 index, const LMRunPhoto &photo) = 0;
    // On the run's thread, in list order.
    virtual Result complete(qint64 index, const LMRunPhoto &photo) = 0;
    // On the run's thread, for a photo prepared but left by a cancel: whatever prepare()
    // made for it goes. By default nothing.
    virtual void abandon(qint64 index);

    // From prepare(): the run was cancelled and this photo will not be completed, so its
    // work may stop early. Set by the run for the time it runs.
    bool isAbandoned(qint64 index) const { return m_abandoned && m_abandoned(index); }
    void setAbandonedProbe(std::function<bool(qint64)> probe) { m_abandoned = std::move(probe); }

private:
    std::function<bool(qint64)> m_abandoned;
};
