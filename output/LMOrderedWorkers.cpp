#include "LMOrderedWorkers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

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
            bytesInHand -= cost;
            done[size_t(item)] = 1;
            changed.notify_all();
        }
    }

    // The calling thread's part: hand items back in order until every started one is.
    void handBack()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return (head < next && (!headBegun || done[size_t(head)])) || (allStarted() && head == next);
            });
            if (head == next)
                return;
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
                headBegun = false;
                changed.notify_all();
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
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&state] { state.serve(); });
    state.handBack();
    for (std::thread &thread : threads)
        thread.join();
    m_peaks = state.peaks;
    return state.next;
}
