#include "LMOrderedWorkers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How often the calling thread asks whether to stop while it waits.
constexpr std::chrono::milliseconds kStopPoll(20);

// The state of one run, shared by its workers and the calling thread.
struct RunState {
    RunState(const LMOrderedWorkers::Callbacks &callbacks, int count, int window, qint64 budget)
        : callbacks(callbacks)
        , count(count)
        , window(window)
        , budget(budget)
        , done(size_t(count), 0)
    {
    }

    const LMOrderedWorkers::Callbacks &callbacks;
    const int count;
    const int window;
    const qint64 budget;

    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;           // the next item to start
    int head = 0;           // the oldest item not handed back
    bool headBegun = false; // begun(head) was called
    bool stopped = false;   // mayStart refused: nothing more starts
    int inHand = 0;
    int worked = 0;         // items whose work has returned
    int handedBack = 0;     // items begun and finished
    int keptUpTo = INT_MAX; // after a stop, the last item still handed back
    qint64 bytesInHand = 0;
    std::vector<char> done;
    LMOrderedWorkers::Peaks peaks;

    bool allStarted() const { return stopped || next == count; }

    bool mayTakeNext(qint64 cost) const
    {
        return next - head < window && (inHand == 0 || bytesInHand + cost <= budget);
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            qint64 cost = 0;
            changed.wait(lock, [&] {
                if (allStarted())
                    return true;
                cost = std::max<qint64>(0, callbacks.cost(next));
                return mayTakeNext(cost);
            });
            if (allStarted())
                return;
            const int item = next;
            if (!callbacks.mayStart(item)) {
                stopped = true;
                changed.notify_all();
                return;
            }
            ++next;
            ++inHand;
            bytesInHand += cost;
            peaks.itemsInHand = std::max(peaks.itemsInHand, inHand);
            peaks.bytesInHand = std::max(peaks.bytesInHand, bytesInHand);
            changed.notify_all();
            lock.unlock();
            callbacks.work(item);
            lock.lock();
            --inHand;
            ++worked;
            bytesInHand -= cost;
            done[size_t(item)] = 1;
            changed.notify_all();
        }
    }

    bool stopAsked() const { return !stopped && callbacks.stopRequested && callbacks.stopRequested(); }
    bool abandoning() const { return keptUpTo != INT_MAX; }

    // Under the lock: a stop seen first here or on the calling thread fixes, once, which
    // items are still handed back.
    void takeStop()
    {
        if (abandoning() || !(stopped || stopAsked()))
            return;
        stopped = true;
        keptUpTo = head;
        changed.notify_all();
    }

    bool isAbandoned(int item)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        takeStop();
        return item > keptUpTo;
    }

    // The calling thread's part: hand items back in order until every started one is, or
    // after a stop the oldest one in hand, abandoning the rest.
    void handBack()
    {
        std::unique_lock<std::mutex> lock(mutex);
        int reported = 0;
        for (;;) {
            const auto ready = [&] {
                return (head < next && (!headBegun || done[size_t(head)])) || (allStarted() && head == next)
                    || worked != reported || stopAsked() || (stopped && !abandoning());
            };
            if (callbacks.stopRequested)
                changed.wait_for(lock, kStopPoll, ready);
            else
                changed.wait(lock, ready);
            takeStop();
            if (worked != reported) {
                reported = worked;
                if (callbacks.worked) {
                    lock.unlock();
                    callbacks.worked(reported);
                    lock.lock();
                }
                continue;
            }
            if (abandoning() && head > keptUpTo) {
                abandonInHand(lock);
                return;
            }
            if (head == next) {
                if (allStarted())
                    return;
                continue;
            }
            if (headBegun && !done[size_t(head)])
                continue;
            const int item = head;
            const bool begin = !headBegun;
            lock.unlock();
            if (begin)
                callbacks.begun(item);
            else
                callbacks.finished(item);
            lock.lock();
            if (begin) {
                headBegun = true;
            } else {
                ++head;
                ++handedBack;
                headBegun = false;
                changed.notify_all();
            }
        }
    }

    // Every item still in hand after a stop, once its work has returned.
    void abandonInHand(std::unique_lock<std::mutex> &lock)
    {
        for (; head < next; ++head) {
            const int item = head;
            changed.wait(lock, [&] { return done[size_t(item)] != 0; });
            if (callbacks.abandon) {
                lock.unlock();
                callbacks.abandon(item);
                lock.lock();
            }
        }
    }
};

} // namespace

LMOrderedWorkers::LMOrderedWorkers(const Limits &limits)
    : m_limits(limits)
{
    m_limits.workers = std::max(1, m_limits.workers);
}

int LMOrderedWorkers::run(int count, const Callbacks &callbacks)
{
    if (count <= 0)
        return 0;
    const int workers = std::min(m_limits.workers, count);
    RunState state(callbacks, count, 2 * workers - 1, m_limits.memoryBytes);
    m_abandoned = [&state](int item) { return state.isAbandoned(item); };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    m_idleWorkers = 0;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([this, &state] {
            state.serve();
            ++m_idleWorkers;
        });
    }
    state.handBack();
    for (std::thread &thread : threads)
        thread.join();
    m_abandoned = nullptr;
    m_peaks = state.peaks;
    return state.handedBack;
}
