#include "LMParallelBands.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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

// Helper threads that live as long as the process, so that what they keep per thread
// (fonts above all) is made once. Made on first use and never destroyed: the threads
// wait on the queue until the process ends.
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

    int helperCount() const { return int(m_threads.size()); }

    void submit(Job &job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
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

private:
    explicit HelperPool(int helpers)
    {
        for (int i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { serve(); });
        for (std::thread &thread : m_threads)
            thread.detach();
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
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            runOnePiece(*m_jobs.front(), lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job *> m_jobs;
    std::vector<std::thread> m_threads;
};

} // namespace

namespace {
thread_local bool t_startedRunsHere = false;
} // namespace

struct LMParallelBands::Started::Work {
    std::function<void(int)> task;
    Job job;
    bool submitted = false;
};

LMParallelBands::Started::Started(std::function<void()> work)
    : m_work(std::make_unique<Work>())
{
    m_work->task = [work = std::move(work)](int) { work(); };
    m_work->job.task = &m_work->task;
    m_work->job.count = 1;
    m_work->submitted = !t_startedRunsHere;
    if (m_work->submitted)
        HelperPool::starter().submit(m_work->job);
}

LMParallelBands::Started::~Started()
{
    wait();
}

// Finishing a finished job returns at once, so waiting twice is harmless.
void LMParallelBands::Started::wait()
{
    if (m_work->submitted) {
        HelperPool::starter().finish(m_work->job);
    } else if (m_work->job.next < m_work->job.count) {
        ++m_work->job.next;
        m_work->task(0);
        ++m_work->job.finished;
    }
}

LMParallelBands::StartedRunsHere::StartedRunsHere()
    : m_before(std::exchange(t_startedRunsHere, true))
{
}

LMParallelBands::StartedRunsHere::~StartedRunsHere()
{
    t_startedRunsHere = m_before;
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

int LMParallelBands::bandCount(int items, int preferred, qint64 work)
{
    if (items <= 0 || work < kParallelWork || preferred <= 0)
        return 1;
    return std::clamp((items + preferred - 1) / preferred, 1, kMaxBands);
}
