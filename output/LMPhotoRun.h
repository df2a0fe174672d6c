#pragma once

#include "LMOrderedWorkers.h"
#include "LMPhotoRunEvent.h"
#include "LMPhotoRunKind.h"
#include "LMRunPhoto.h"

#include <QList>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class LMRunThread;
class QObject;

// Every photo of a list put through one kind of run (the batch save, an upload), one after
// another or on every core, with progress, cancel and a summary.
//
// Photos start in list order on workers of the run, at most the limits' workers at once and
// while the bytes they hold fit the memory budget (always at least one); fewer than twice
// the workers run ahead of the oldest photo not yet completed. After a cancel no photo
// starts; the oldest photo in hand is finished and reported, the later ones are abandoned
// (the kind drops what it made for them). Events are sent in list order whatever the
// workers, so they read as those of one photo after another: Init, then Begin and Process
// for each photo taken, then End; Progress moves the bar as photos in hand are worked on.
class LMPhotoRun
{
public:
    struct Summary {
        qint64 photoCount = 0;   // n: every photo of the list
        qint64 planned = 0;      // photos the kind takes (the selected ones, or all)
        qint64 taken = 0;        // photos begun, each also finished
        qint64 succeeded = 0;
        QStringList outputs;     // what the photos that succeeded produced, in list order
        QStringList failedNames; // file names of the photos that failed
        QStringList failedReasons; // why each failed, in step with failedNames; may be empty
        bool cancelled = false;  // cancel left photos the kind takes untouched
    };
    using Events = std::function<void(const LMPhotoRunEvent &)>;
    using Ended = std::function<void(const Summary &)>;

    explicit LMPhotoRun(QList<LMRunPhoto> photos);
    // Cancels a run still going and waits for it; the calls it waits for on the receiver's
    // thread are given up (that thread is the one destroying the run).
    ~LMPhotoRun();
    LMPhotoRun(const LMPhotoRun &) = delete;
    LMPhotoRun &operator=(const LMPhotoRun &) = delete;

    // Runs kind over the photos on the calling thread; events arrive on it too.
    Summary run(LMPhotoRunKind &kind, const Events &events);
    // Sends Init on the calling thread, then runs kind on a thread of the run. The other
    // events arrive queued on receiver's thread; End and then ended run there while the run
    // waits for them. A run started before has ended by then.
    void start(std::shared_ptr<LMPhotoRunKind> kind, QObject *receiver, Events events, Ended ended);
    // During a run, from any thread: no photo starts after this.
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel; }

    // Workers and memory for the photos in hand; by default the cores and half of the
    // memory available when the run is made.
    void setLimits(const LMOrderedWorkers::Limits &limits) { m_limits = limits; }
    static LMOrderedWorkers::Limits defaultLimits();
    // Whether the workers keep their pieces to themselves while none has run out of photos,
    // however few they are: for a run given its share of the machine (one of several
    // processes, each told how many photos at once). By default only a run with a worker
    // on every core does.
    void setKeepsToItsWorkers(bool keeps) { m_keepsToItsWorkers = keeps; }
    // The most photos and bytes in hand at once during the last run.
    LMOrderedWorkers::Peaks peaks() const { return m_peaks; }
    // What one photo of this size holds while in hand: decoded, composed, encoded.
    static qint64 bytesInHand(const QSize &pixelSize);
    static constexpr double kBytesPerPixelInHand = 4.2;

private:
    struct Pass;
    LMPhotoRunEvent event(const LMPhotoRunKind &kind, LMPhotoRunEvent::Phase phase) const;
    // The photos' part of a run, between Init and End.
    Summary runPhotos(LMPhotoRunKind &kind, const Events &events);
    LMPhotoRunEvent endEvent(const LMPhotoRunKind &kind, const Summary &summary) const;

    QList<LMRunPhoto> m_photos;
    std::atomic<bool> m_cancel = false;
    LMOrderedWorkers::Limits m_limits;
    bool m_keepsToItsWorkers = false;
    LMOrderedWorkers::Peaks m_peaks;
    std::unique_ptr<LMRunThread> m_thread;
};
