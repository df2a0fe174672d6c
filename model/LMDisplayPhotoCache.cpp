#include "LMDisplayPhotoCache.h"

#include "LMComposer.h"
#include "LMImageIO.h"
#include "LMThreadPriority.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

// A reduced decode stands in while the full one runs only when it is much smaller.
constexpr qint64 kStandInMinimumReduction = 4;

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

LMDisplayPhotoCache::LMDisplayPhotoCache()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("LMDisplayPhotoCache"));
}

LMDisplayPhotoCache::~LMDisplayPhotoCache()
{
    {
        QMutexLocker locker(&m_lock);
        m_pending.reset();
    }
    m_pool.waitForDone();
}

LMDisplayPhotoCache &LMDisplayPhotoCache::shared()
{
    static LMDisplayPhotoCache cache;
    return cache;
}

LMDisplayPhotoCache::FileStamp LMDisplayPhotoCache::stampOf(const QString &path)
{
    const QFileInfo info(path);
    return FileStamp{path, info.exists() ? info.size() : -1, info.lastModified()};
}

bool LMDisplayPhotoCache::isDisplayable(const QSize &displaySize)
{
    return !displaySize.isEmpty() && area(displaySize) <= LMImageIO::kMaxPixels;
}

QImage LMDisplayPhotoCache::decodeForCompose(const QString &path)
{
    QImage decoded = LMImageIO::decode(path);
    if (!decoded.isNull())
        decoded.convertTo(LMComposer::composeFormat(decoded));
    return decoded;
}

QImage LMDisplayPhotoCache::reduced(const QImage &full, const QSize &displaySize)
{
    if (full.isNull() || displaySize == full.size())
        return full;
    return LMImageIO::resizedForDisplay(full, displaySize);
}

bool LMDisplayPhotoCache::holds(const FileStamp &stamp) const
{
    return m_loaded && m_stamp == stamp;
}

void LMDisplayPhotoCache::install(const FileStamp &stamp, const QImage &full, const QImage &reduction)
{
    m_stamp = stamp;
    m_loaded = true;
    m_full = full;
    m_reduced = reduction;
    if (m_standIn && m_standIn->stamp == stamp)
        m_standIn.reset();
}

LMDisplayPhotoCache::Lookup LMDisplayPhotoCache::lookup(const QString &path, const QSize &displaySize)
{
    if (!isDisplayable(displaySize))
        return Lookup{true, {}};
    const Request request{stampOf(path), displaySize};
    QMutexLocker locker(&m_lock);
    m_wanted = request.stamp;
    if (m_standIn && !(m_standIn->stamp == request.stamp))
        m_standIn.reset();
    if (holds(request.stamp)) {
        if (m_full.isNull())
            return Lookup{true, {}};
        if (m_reduced.size() == displaySize)
            return Lookup{true, Photo{m_reduced, m_full.size()}};
        enqueue(request);
        // The reduction to another size stands in until this one is made.
        return Lookup{false, Photo{m_reduced, m_full.size()}};
    }
    enqueue(request);
    if (m_standIn && m_standIn->stamp == request.stamp)
        return Lookup{false, m_standIn->photo};
    return Lookup{false, {}};
}

// Called with the lock held.
void LMDisplayPhotoCache::enqueue(const Request &request)
{
    if (m_inFlight == request) {
        // The job running now answers it; anything queued since is no longer wanted.
        m_pending.reset();
        return;
    }
    m_pending = request;
    if (m_running)
        return;
    m_running = true;
    m_pool.start([this] {
        LMThreadPriority::lowerForBackgroundWork();
        runQueue();
    });
}

void LMDisplayPhotoCache::runQueue()
{
    for (;;) {
        Request job;
        {
            QMutexLocker locker(&m_lock);
            m_inFlight.reset();
            if (!m_pending) {
                m_running = false;
                return;
            }
            job = *std::exchange(m_pending, std::nullopt);
            m_inFlight = job;
        }
        process(job);
    }
}

void LMDisplayPhotoCache::process(const Request &job)
{
    QImage full;
    {
        QMutexLocker locker(&m_lock);
        if (!isWanted(job.stamp))
            return;
        if (holds(job.stamp))
            full = m_full;
    }
    if (full.isNull()) {
        makeStandIn(job);
        if (isSuperseded(job))
            return;
        full = decodeForCompose(job.stamp.path);
    }
    const QImage reduction = reduced(full, job.displaySize);
    {
        QMutexLocker locker(&m_lock);
        // A photo no longer shown must not push out the one that is.
        if (!isWanted(job.stamp))
            return;
        install(job.stamp, full, reduction);
    }
    emit photoReady(job.stamp.path);
}

void LMDisplayPhotoCache::makeStandIn(const Request &job)
{
    const QSize fullSize = LMImageIO::pixelSize(job.stamp.path);
    if (fullSize.isEmpty() || area(fullSize) < area(job.displaySize) * kStandInMinimumReduction)
        return;
    {
        QMutexLocker locker(&m_lock);
        if (m_standIn && m_standIn->stamp == job.stamp)
            return;
    }
    QImage preview = LMImageIO::decodeScaled(job.stamp.path, job.displaySize);
    if (preview.isNull())
        return;
    preview.convertTo(LMComposer::composeFormat(preview));
    {
        QMutexLocker locker(&m_lock);
        if (!isWanted(job.stamp))
            return;
        m_standIn = StandIn{job.stamp, Photo{preview, fullSize}};
    }
    emit photoReady(job.stamp.path);
}

bool LMDisplayPhotoCache::isWanted(const FileStamp &stamp) const
{
    return m_wanted == stamp;
}

bool LMDisplayPhotoCache::isSuperseded(const Request &job) const
{
    QMutexLocker locker(&m_lock);
    return !isWanted(job.stamp) || (m_pending && !(m_pending->stamp == job.stamp));
}

void LMDisplayPhotoCache::clear()
{
    QMutexLocker locker(&m_lock);
    m_stamp = FileStamp();
    m_wanted = FileStamp();
    m_loaded = false;
    m_full = QImage();
    m_reduced = QImage();
    m_standIn.reset();
    m_pending.reset();
}

QString LMDisplayPhotoCache::keptPath() const
{
    QMutexLocker locker(&m_lock);
    return m_loaded ? m_stamp.path : QString();
}

void LMDisplayPhotoCache::waitForIdle()
{
    m_pool.waitForDone();
}
