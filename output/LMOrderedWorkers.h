#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

// Runs items 0 .. count-1 on a few worker threads of one run and hands them back to the
// calling thread in index order. Items start in index order; an item starts only while the
// bytes it holds fit beside those of the items in hand (always when none is in hand), and
// fewer than twice the workers past the oldest item not yet handed back (one worker:
// strictly one item after another).
// The calling thread sees `begun(i)` once item i has started and every earlier item was
// handed back, then `finished(i)` once its work is done, so it reports as a serial loop
// would. All bookkeeping is under one mutex; waits are on condition variables.
//
// A stop (stopRequested, polled by the calling thread, or mayStart refusing) starts no
// more items; the oldest item in hand is still handed back, and the later ones in hand
// are abandoned: their work may end early (isAbandoned), and once it has returned the
// calling thread sees `abandon(i)` instead of begun and finished.
class LMOrderedWorkers
{
public:
    struct Limits {
        int workers = 1;          // threads, at least 1
        qint64 memoryBytes = 0;   // what the items in hand may hold together
    };
    struct Callbacks {
        std::function<qint64(int)> cost;     // bytes item i holds while its work runs
        std::function<bool(int)> mayStart;   // tested before item i starts; false starts no more
        std::function<void(int)> work;       // on a worker thread
        std::function<void(int)> begun;      // on the calling thread, in order
        std::function<void(int)> finished;   // on the calling thread, in order
        std::function<bool()> stopRequested; // optional; polled on the calling thread
        std::function<void(int)> abandon;    // optional; on the calling thread
        std::function<void(int)> worked;     // optional; on the calling thread: how many
                                             // items' work has returned, as it grows
    };
    struct Peaks {
        int itemsInHand = 0;
        qint64 bytesInHand = 0;
    };

    explicit LMOrderedWorkers(const Limits &limits);

    // Returns how many items were handed back (all of them unless a stop came); every
    // started item has been handed back or abandoned by then and every worker joined.
    int run(int count, const Callbacks &callbacks);

    Peaks peaks() const { return m_peaks; }
    // From any thread, during run(): item was abandoned by a stop, so its work may end
    // without a result.
    bool isAbandoned(int item) const { return m_abandoned && m_abandoned(item); }
    // From any thread, during run(): how many workers found nothing left to start, so leave
    // their cores to those still at work.
    const std::atomic<int> &idleWorkers() const { return m_idleWorkers; }

private:
    Limits m_limits;
    Peaks m_peaks;
    // The running run's answer to isAbandoned.
    std::function<bool(int)> m_abandoned;
    std::atomic<int> m_idleWorkers{0};
};
