#include "LMParallelBands.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxThreads = 8;

// One call of run(): its pieces are taken by index until none is left.
struct Job {
    const std::function<void(int)> *task = nullptr;
    int count = 0;
    int next = 0;      // the next piece to hand out
    int finished = 0;  // pieces done
};

// Helper threads that live until stop(), so that what they keep per thread (fonts above
// all) is made once. Made on first use and never destroyed; work submitted after a stop
// starts the threads again.
class HelperPool
{
public:
    static HelperPool &instance()
    {
        static HelperPool *pool = new HelperPool(
            std::min(kMaxThreads, int(std::max(1u, std::thread::hardware_concurrency()))) - 1);
        return *pool;
    }

    // The one thread that runs started work. Always the same thread, so the large
    // buffers such work makes and frees (watermark layers) come back from one malloc
    // arena and are reused, instead of lingering in the arena of whichever helper ran it.
    static HelperPool &starter()
    {
        static HelperPool *pool = new HelperPool(1);
        return *pool;
    }

    int helperCount() const { return m_helpers; }

    void submit(Job &job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_threads.empty())
                startThreads();
            m_jobs.push_back(&job);
        }
        m_wake.notify_all();
    }

    // The caller works on its own job too, then waits for pieces still running.
    void finish(Job &job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (job.next < job.count)
            runOnePiece(job, lock);
        m_done.wait(lock, [&job] { return job.finished == job.count; });
    }

    void run(Job &job)
    {
        submit(job);
        finish(job);
    }

    // Lets the helpers finish the pieces they hold and ends them; pieces not taken yet
    // are left to their callers, who run them while they wait.
    void stop()
    {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            ending.swap(m_threads);
        }
        m_wake.notify_all();
        for (std::thread &thread : ending)
            thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }

private:
    explicit HelperPool(int helpers)
        : m_helpers(std::max(0, helpers))
    {
    }

    // Called with the lock held.
    void startThreads()
    {
        for (int i = 0; i < m_helpers; ++i)
            m_threads.emplace_back([this] {
                // Named, so that a thread of ours is told from Qt's own.
                pthread_setname_np(pthread_self(), "LMParallelBands");
                serve();
            });
    }

    // Called with the lock held; runs one piece without it.
    void runOnePiece(Job &job, std::unique_lock<std::mutex> &lock)
    {
        const int index = job.next++;
        if (job.next == job.count)
            m_jobs.erase(std::find(m_jobs.begin(), m_jobs.end(), &job));
        lock.unlock();
        (*job.task)(index);
        lock.lock();
        if (++job.finished == job.count)
            m_done.notify_all();
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_stopping)
                return;
            runOnePiece(*m_jobs.front(), lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job *> m_jobs;
    std::vector<std::thread> m_threads;
    const int m_helpers;
    bool m_stopping = false;
};

} // namespace

struct LMParallelBands::Started::Work {
    std::function<void(int)> task;
    Job job;
};

LMParallelBands::Started::Started(std::function<void()> work)
    : m_work(std::make_unique<Work>())
{
    m_work->task = [work = std::move(work)](int) { work(); };
    m_work->job.task = &m_work->task;
    m_work->job.count = 1;
    HelperPool::starter().submit(m_work->job);
}

LMParallelBands::Started::~Started()
{
    wait();
}

// Finishing a finished job returns at once, so waiting twice is harmless.
void LMParallelBands::Started::wait()
{
    HelperPool::starter().finish(m_work->job);
}

std::unique_ptr<LMParallelBands::Started> LMParallelBands::start(std::function<void()> work)
{
    return std::unique_ptr<Started>(new Started(std::move(work)));
}

void LMParallelBands::run(int count, const std::function<void(int)> &task)
{
    if (count <= 0)
        return;
    HelperPool &pool = HelperPool::instance();
    if (count == 1 || pool.helperCount() == 0) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    pool.run(job);
}

void LMParallelBands::stopHelpers()
{
    HelperPool::instance().stop();
    HelperPool::starter().stop();
}

int LMParallelBands::bandCount(int items, int preferred, qint64 work)
{
    if (items <= 0 || work < kParallelWork || preferred <= 0)
        return 1;
    return std::clamp((items + preferred - 1) / preferred, 1, kMaxBands);
}
