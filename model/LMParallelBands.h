#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>

// Runs independent pieces of an image operation (bands of rows, strips of columns,
// watermarks) on a few helper threads, and waits for all of them. The split depends only
// on the caller's count, never on the number of cores, so results do not vary by machine.
// Pieces are handed out and finished under one std::mutex, so every write of a piece is
// visible to the caller afterwards. Calls may nest and may come from several threads at
// once.
//
// The helper threads exist while a Threads object does; the application keeps one for
// its whole run. Without one, run() works on the calling thread alone and started work
// runs when it is waited for: the results are the same, only slower.
class LMParallelBands
{
public:
    // Owner of the helper threads: the first one alive starts them, the last one to go
    // stops and joins them. Every caller of run() and start() must be done first
    // (pieces already taken are finished; the rest fall to their callers).
    class Threads
    {
    public:
        Threads();
        ~Threads();
        Threads(const Threads &) = delete;
        Threads &operator=(const Threads &) = delete;
    };

    // Work started on the one thread for started work; the caller goes on and waits
    // for it later.
    class Started
    {
    public:
        ~Started();
        // Returns once the work has run; when no helper has taken it yet, the calling
        // thread runs it.
        void wait();

    private:
        friend class LMParallelBands;
        struct Work;
        explicit Started(std::function<void()> work);
        std::unique_ptr<Work> m_work;
    };

    // Starts work on that thread and returns at once. Works started from several threads
    // run one after another there, or on their callers when they wait first.
    static std::unique_ptr<Started> start(std::function<void()> work);

    // While one lives, the pieces this thread runs and the work it starts stay on it (started
    // work runs when it is waited for): for callers that keep every core busy themselves, to
    // whom a helper brings nothing but waits on its lock. Given a count of spare cores kept by
    // the caller (its workers that have run out of work), they go to the helpers again
    // whenever that count is above zero.
    class WorkStaysHere
    {
    public:
        WorkStaysHere();
        explicit WorkStaysHere(const std::atomic<int> &spareCores);
        ~WorkStaysHere();
        WorkStaysHere(const WorkStaysHere &) = delete;
        WorkStaysHere &operator=(const WorkStaysHere &) = delete;

    private:
        const std::atomic<int> *m_before;
    };

    // Whether run() called now on this thread with more than one piece shares them with helpers.
    static bool sharesWork();

    // Calls task(i) once for each i in [0, count), in any order and on any of the threads.
    static void run(int count, const std::function<void(int)> &task);

    // Ends the helper threads, once the pieces they run are done; later work starts them
    // again. For the end of the process, so that no thread of ours outlives the application.
    static void stopHelpers();

    // How many bands of about `preferred` items to cut `items` into: at least 1, at most
    // kMaxBands; 1 when the whole job (`work`, in pixels) is too small to share.
    static int bandCount(int items, int preferred, qint64 work);

    static constexpr int kMaxBands = 16;
    static constexpr qint64 kParallelWork = 256 * 1024;
};
