#include "LMPhotoRun.h"

#include "LMComposer.h"
#include "LMFrameBufferPool.h"
#include "LMParallelBands.h"
#include "LMRunThread.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <optional>
#include <sys/sysinfo.h>
#include <vector>

namespace {

// What the kernel could give without swapping: MemAvailable, or the free memory when the
// kernel does not say.
qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : meminfo.readAll().split('\n')) {
            if (line.startsWith("MemAvailable:")) {
                const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong();
                if (kib > 0)
                    return kib * 1024;
            }
        }
    }
    struct sysinfo info;
    if (::sysinfo(&info) == 0)
        return qint64(info.freeram) * info.mem_unit;
    return qint64(1) << 30;
}

} // namespace

LMPhotoRun::LMPhotoRun(QList<LMRunPhoto> photos)
    : m_photos(std::move(photos))
    , m_limits(defaultLimits())
{
}

LMPhotoRun::~LMPhotoRun()
{
    if (m_thread) {
        cancel();
        m_thread->finishWithoutEventLoop();
    }
}

LMPhotoRun::Summary LMPhotoRun::run(LMPhotoRunKind &kind, const Events &events)
{
    m_cancel = false;
    events(event(kind, LMPhotoRunEvent::Phase::Init));
    const Summary summary = runPhotos(kind, events);
    events(endEvent(kind, summary));
    return summary;
}

void LMPhotoRun::start(std::shared_ptr<LMPhotoRunKind> kind, QObject *receiver, Events events, Ended ended)
{
    if (m_thread)
        m_thread->join();
    m_cancel = false;
    events(event(*kind, LMPhotoRunEvent::Phase::Init));
    m_thread = std::make_unique<LMRunThread>([this, kind, receiver, events, ended](LMRunThread &thread) {
        const Summary summary =
            runPhotos(*kind, [&](const LMPhotoRunEvent &event) { thread.post(receiver, event, events); });
        // Copied into the call: a wait given up leaves it running without this thread.
        thread.callAndWait(receiver, [events, ended, summary, end = endEvent(*kind, summary)] {
            events(end);
            ended(summary);
        });
    });
}

// One pass of a kind over the photos: what the workers' callbacks share.
struct LMPhotoRun::Pass {
    Pass(const LMPhotoRun &run, LMPhotoRunKind &kind, const Events &events)
        : run(run)
        , kind(kind)
        , events(events)
    {
        const qint64 n = run.m_photos.size();
        summary.photoCount = n;
        step = n > 0 ? 100.0 / double(n) : 0.0;
        for (qint64 i = 0; i < n; ++i) {
            if (kind.takes(i))
                order.push_back(i);
            largest = std::max(largest, bytesInHand(run.m_photos.at(i).pixelSize));
        }
        // With a worker on every core, a helper taking a photo's pieces (its layers drawn
        // ahead, bands of its compose) only competes with the workers and waits on its lock:
        // each worker does its own until some have run out of photos.
        const qint64 workersInUse = std::min<qint64>(run.m_limits.workers, qint64(order.size()));
        workersKeepTheirPieces = run.m_keepsToItsWorkers || (workersInUse > 1 && workersInUse >= QThread::idealThreadCount());
    }

    const LMRunPhoto &photo(int item) const { return run.m_photos.at(order[size_t(item)]); }

    // A photo of unknown size may be as large as any.
    qint64 cost(int item) const
    {
        const QSize size = photo(item).pixelSize;
        return size.isEmpty() ? largest : bytesInHand(size);
    }

    void work(int item)
    {
        std::optional<LMParallelBands::WorkStaysHere> workHere;
        if (workersKeepTheirPieces)
            workHere.emplace(workers->idleWorkers());
        kind.prepare(order[size_t(item)], photo(item));
    }

    void finish(int item)
    {
        const LMPhotoRunKind::Result result = kind.complete(order[size_t(item)], photo(item));
        progress += step;
        if (result.succeeded) {
            ++summary.succeeded;
            summary.outputs << result.output;
        } else {
            summary.failedNames << photo(item).fileName();
            summary.failedReasons << result.reason;
        }
        LMPhotoRunEvent e = photoEvent(LMPhotoRunEvent::Phase::Process, item);
        e.state = result.succeeded ? LMPhotoRunEvent::State::Succeeded : LMPhotoRunEvent::State::Failed;
        events(e);
    }

    LMPhotoRunEvent photoEvent(LMPhotoRunEvent::Phase phase, int item) const
    {
        LMPhotoRunEvent e = run.event(kind, phase);
        e.fileName = photo(item).fileName();
        e.percentDone = progress;
        e.succeeded = summary.succeeded;
        return e;
    }

    LMOrderedWorkers::Callbacks callbacks()
    {
        LMOrderedWorkers::Callbacks callbacks;
        callbacks.cost = [this](int item) { return cost(item); };
        callbacks.mayStart = [this](int) { return !run.m_cancel.load(); };
        callbacks.work = [this](int item) { work(item); };
        callbacks.begun = [this](int item) { events(photoEvent(LMPhotoRunEvent::Phase::Begin, item)); };
        callbacks.finished = [this](int item) { finish(item); };
        callbacks.stopRequested = [this] { return run.m_cancel.load(); };
        callbacks.abandon = [this](int item) { kind.abandon(order[size_t(item)]); };
        callbacks.worked = [this](int count) { worked(count); };
        return callbacks;
    }

    // The bar credits photos whose work is done, before they are handed back in order.
    void worked(int count)
    {
        LMPhotoRunEvent e = run.event(kind, LMPhotoRunEvent::Phase::Progress);
        e.percentDone = step * double(count);
        e.succeeded = summary.succeeded;
        events(e);
    }

    const LMPhotoRun &run;
    LMPhotoRunKind &kind;
    const Events &events;
    std::vector<qint64> order; // the indexes of the photos the kind takes
    qint64 largest = 0;        // the bytes the largest photo holds in hand
    const LMOrderedWorkers *workers = nullptr;
    bool workersKeepTheirPieces = false;
    double step = 0.0;
    double progress = 0.0;
    Summary summary;
};

LMPhotoRun::Summary LMPhotoRun::runPhotos(LMPhotoRunKind &kind, const Events &events)
{
    // The photos of a run carry equal watermarks: each layer is drawn once a photo size.
    const LMComposer::LayerSharing sharedLayers;
    // Each photo's decoded frame takes the memory of one done before it.
    const LMFrameBufferPool::Reuse frameReuse;
    kind.runStarts(m_photos);
    Pass pass(*this, kind, events);
    LMOrderedWorkers workers(m_limits);
    pass.workers = &workers;
    // Photo indexes to the workers' items: the order is ascending.
    kind.setAbandonedProbe([&workers, &pass](qint64 index) {
        const auto at = std::lower_bound(pass.order.begin(), pass.order.end(), index);
        return at != pass.order.end() && workers.isAbandoned(int(at - pass.order.begin()));
    });
    pass.summary.planned = qint64(pass.order.size());
    pass.summary.taken = workers.run(int(pass.order.size()), pass.callbacks());
    kind.setAbandonedProbe({});
    pass.summary.cancelled = pass.summary.taken < qint64(pass.order.size());
    m_peaks = workers.peaks();
    return pass.summary;
}

LMPhotoRunEvent LMPhotoRun::event(const LMPhotoRunKind &kind, LMPhotoRunEvent::Phase phase) const
{
    LMPhotoRunEvent e;
    e.phase = phase;
    e.activity = kind.activity();
    e.photoCount = m_photos.size();
    return e;
}

LMPhotoRunEvent LMPhotoRun::endEvent(const LMPhotoRunKind &kind, const Summary &summary) const
{
    LMPhotoRunEvent e = event(kind, LMPhotoRunEvent::Phase::End);
    e.succeeded = summary.succeeded;
    e.percentDone = summary.photoCount > 0 ? 100.0 * double(summary.taken) / double(summary.photoCount) : 0.0;
    return e;
}

LMOrderedWorkers::Limits LMPhotoRun::defaultLimits()
{
    LMOrderedWorkers::Limits limits;
    limits.workers = std::max(1, QThread::idealThreadCount());
    limits.memoryBytes = availableMemory() / 2;
    return limits;
}

qint64 LMPhotoRun::bytesInHand(const QSize &pixelSize)
{
    if (pixelSize.isEmpty())
        return 0;
    return qint64(double(pixelSize.width()) * double(pixelSize.height()) * kBytesPerPixelInHand);
}
