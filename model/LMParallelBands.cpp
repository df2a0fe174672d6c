#include "LMParallelBands.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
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

// Helper threads kept as long as their owner, so that what they keep per thread (fonts
// above all) is made once. stop() joins them; a job still queued then is finished by its
// caller.
class HelperPool
{
public:
    HelperPool(int helpers, const char *threadName)
    {
        for (int i = 0; i < helpers; ++i) {
            m_threads.emplace_back([this] { serve(); });
            pthread_setname_np(m_threads.back().native_handle(), threadName);
        }
    }
    ~HelperPool() { stop(); }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }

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
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            runOnePiece(*m_jobs.front(), lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job *> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The pools of the living Threads owners. It holds no thread itself, so being a static
// object does not keep any past the end of the application.
struct Pools {
    std::mutex mutex;
    int owners = 0;
    std::shared_ptr<HelperPool> bands;
    // The one thread that runs started work. Always the same thread, so the large
    // buffers such work makes and frees (watermark layers) come back from one malloc
    // arena and are reused, instead of lingering in the arena of whichever helper ran it.
    std::shared_ptr<HelperPool> starter;
};

Pools &pools()
{
    static Pools instance;
    return instance;
}

std::shared_ptr<HelperPool> bandsPool()
{
    Pools &all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.bands;
}

std::shared_ptr<HelperPool> starterPool()
{
    Pools &all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.starter;
}

} // namespace

LMParallelBands::Threads::Threads()
{
    Pools &all = pools();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (all.owners++ > 0)
        return;
    const int helpers = std::min(kMaxThreads, int(std::max(1u, std::thread::hardware_concurrency()))) - 1;
    if (helpers > 0)
        all.bands = std::make_shared<HelperPool>(helpers, "LMBands");
    all.starter = std::make_shared<HelperPool>(1, "LMStartedWork");
}

LMParallelBands::Threads::~Threads()
{
    std::shared_ptr<HelperPool> bands;
    std::shared_ptr<HelperPool> starter;
    {
        Pools &all = pools();
        std::lock_guard<std::mutex> lock(all.mutex);
        if (--all.owners > 0)
            return;
        bands = std::move(all.bands);
        starter = std::move(all.starter);
    }
    // Joined without the lock: a piece still running may call run() again.
    if (starter)
        starter->stop();
    if (bands)
        bands->stop();
}

namespace {

// Spare cores always none: work stays on its thread.
const std::atomic<int> kNoSpareCores{0};

// Set while a WorkStaysHere lives on this thread: the count of spare cores that lets work go.
thread_local const std::atomic<int> *t_spareCores = nullptr;

bool staysHere()
{
    return t_spareCores && t_spareCores->load(std::memory_order_relaxed) <= 0;
}

} // namespace

struct LMParallelBands::Started::Work {
    std::function<void(int)> task;
    Job job;
    std::shared_ptr<HelperPool> pool;
    bool ranHere = false;
};

LMParallelBands::Started::Started(std::function<void()> work)
    : m_work(std::make_unique<Work>())
{
    m_work->task = [work = std::move(work)](int) { work(); };
    m_work->job.task = &m_work->task;
    m_work->job.count = 1;
    if (!staysHere())
        m_work->pool = starterPool();
    if (m_work->pool)
        m_work->pool->submit(m_work->job);
}

LMParallelBands::Started::~Started()
{
    wait();
}

// Finishing a finished job returns at once, so waiting twice is harmless.
void LMParallelBands::Started::wait()
{
    if (m_work->pool) {
        m_work->pool->finish(m_work->job);
    } else if (!std::exchange(m_work->ranHere, true)) {
        m_work->task(0);
    }
}

LMParallelBands::WorkStaysHere::WorkStaysHere()
    : WorkStaysHere(kNoSpareCores)
{
}

LMParallelBands::WorkStaysHere::WorkStaysHere(const std::atomic<int> &spareCores)
    : m_before(std::exchange(t_spareCores, &spareCores))
{
}

LMParallelBands::WorkStaysHere::~WorkStaysHere()
{
    t_spareCores = m_before;
}

bool LMParallelBands::sharesWork()
{
    return !staysHere() && bandsPool();
}

std::unique_ptr<LMParallelBands::Started> LMParallelBands::start(std::function<void()> work)
{
    return std::unique_ptr<Started>(new Started(std::move(work)));
}

void LMParallelBands::run(int count, const std::function<void(int)> &task)
{
    if (count <= 0)
        return;
    const std::shared_ptr<HelperPool> pool = count > 1 && !staysHere() ? bandsPool() : nullptr;
    if (!pool) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    pool->run(job);
}

int LMParallelBands::bandCount(int items, int preferred, qint64 work)
{
    if (items <= 0 || work < kParallelWork || preferred <= 0)
        return 1;
    return std::clamp((items + preferred - 1) / preferred, 1, kMaxBands);
}
