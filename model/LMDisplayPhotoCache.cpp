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

LMDisplayPhotoCache::LMDisplayPhotoCache(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("LMDisplayPhotoCache"));
}

LMDisplayPhotoCache::~LMDisplayPhotoCache()
{
    {
        QMutexLocker locker(&m_lock);
        m_pending.reset();
        m_wanted.clear();
    }
    m_pool.waitForDone();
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

bool LMDisplayPhotoCache::holds(const QString &path) const
{
    return m_loaded && m_stamp.path == path;
}

// Called with the lock held.
bool LMDisplayPhotoCache::install(const Request &job, const FileStamp &stamp, const QImage &full,
                                  const QImage &reduction)
{
    // A photo no longer shown must not push out the one that is, and a decode of a file
    // checked since must not come back.
    if (!isWanted(job.path) || job.generation != m_generation)
        return false;
    m_stamp = stamp;
    m_loaded = true;
    m_full = full;
    m_reduced = reduction;
    if (m_standIn && m_standIn->path == stamp.path)
        m_standIn.reset();
    return true;
}

// Called with the lock held.
void LMDisplayPhotoCache::forgetKept()
{
    m_stamp = FileStamp();
    m_loaded = false;
    m_full = QImage();
    m_reduced = QImage();
}

LMDisplayPhotoCache::Lookup LMDisplayPhotoCache::lookup(const QString &path, const QSize &displaySize)
{
    if (!isDisplayable(displaySize))
        return Lookup{true, {}};
    QMutexLocker locker(&m_lock);
    const Request request{path, displaySize, m_generation};
    m_wanted = path;
    if (m_standIn && m_standIn->path != path)
        m_standIn.reset();
    if (holds(path)) {
        if (m_full.isNull())
            return Lookup{true, {}};
        if (m_reduced.size() == displaySize)
            return Lookup{true, Photo{m_reduced, m_full.size()}};
        enqueue(request);
        // The reduction to another size stands in until this one is made.
        return Lookup{false, Photo{m_reduced, m_full.size()}};
    }
    enqueue(request);
    if (m_standIn)
        return Lookup{false, m_standIn->photo};
    return Lookup{false, {}};
}

bool LMDisplayPhotoCache::checkFile(const QString &path)
{
    const FileStamp now = stampOf(path);
    QMutexLocker locker(&m_lock);
    if (!holds(path) || m_stamp == now)
        return false;
    if (!m_reduced.isNull())
        m_standIn = StandIn{path, Photo{m_reduced, m_full.size()}};
    forgetKept();
    ++m_generation;
    return true;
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
    FileStamp stamp;
    QImage full;
    {
        QMutexLocker locker(&m_lock);
        if (!isWanted(job.path))
            return;
        if (holds(job.path)) {
            stamp = m_stamp;
            full = m_full;
        }
    }
    if (stamp.path.isEmpty()) {
        makeStandIn(job);
        if (isSuperseded(job))
            return;
        // Stamped before decoding: a change made meanwhile is seen by the next check.
        stamp = stampOf(job.path);
        full = decodeForCompose(job.path);
    }
    const QImage reduction = reduced(full, job.displaySize);
    {
        QMutexLocker locker(&m_lock);
        if (!install(job, stamp, full, reduction))
            return;
    }
    emit photoReady(job.path);
}

void LMDisplayPhotoCache::makeStandIn(const Request &job)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_standIn && m_standIn->path == job.path)
            return;
    }
    const QSize fullSize = LMImageIO::pixelSize(job.path);
    if (fullSize.isEmpty() || area(fullSize) < area(job.displaySize) * kStandInMinimumReduction)
        return;
    QImage preview = LMImageIO::decodeScaled(job.path, job.displaySize);
    if (preview.isNull())
        return;
    preview.convertTo(LMComposer::composeFormat(preview));
    {
        QMutexLocker locker(&m_lock);
        if (!isWanted(job.path))
            return;
        m_standIn = StandIn{job.path, Photo{preview, fullSize}};
    }
    emit photoReady(job.path);
}

bool LMDisplayPhotoCache::isWanted(const QString &path) const
{
    return m_wanted == path;
}

bool LMDisplayPhotoCache::isSuperseded(const Request &job) const
{
    QMutexLocker locker(&m_lock);
    return !isWanted(job.path) || (m_pending && m_pending->path != job.path);
}

void LMDisplayPhotoCache::clear()
{
    QMutexLocker locker(&m_lock);
    forgetKept();
    ++m_generation;
    m_wanted.clear();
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
