#include "LMThumbnailLoader.h"

#include "LMImageIO.h"
#include "LMThreadPriority.h"

#include <QMetaObject>
#include <algorithm>

LMThumbnailLoader::LMThumbnailLoader(const QSize &bound, QObject *parent)
    : QObject(parent)
    , m_bound(bound)
{
    // Leave a core to the window. Formats without scaled decoding (PNG, TIFF, PSD) are
    // decoded whole before scaling, so the number of decodes at once bounds the memory.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kMaxThreads));
    m_pool.setObjectName(QStringLiteral("LMThumbnailLoader"));
}

LMThumbnailLoader::~LMThumbnailLoader()
{
    m_stopping.store(true);
    m_waiting.clear();
    m_pool.clear();
    // Results posted meanwhile are discarded with this object's pending events.
    m_pool.waitForDone();
}

void LMThumbnailLoader::setRequests(const QList<LMThumbnailRequest> &requests)
{
    m_waiting.clear();
    for (const LMThumbnailRequest &request : requests) {
        if (!m_running.contains(request.ticket))
            m_waiting.append(request);
    }
    startWaiting();
}

void LMThumbnailLoader::clearRequests()
{
    m_waiting.clear();
}

void LMThumbnailLoader::startWaiting()
{
    while (!m_waiting.isEmpty() && m_running.size() < m_pool.maxThreadCount()) {
        const LMThumbnailRequest request = m_waiting.takeFirst();
        m_running.insert(request.ticket);
        m_pool.start([this, request, bound = m_bound] {
            LMThreadPriority::lowerForBackgroundWork();
            QImage image;
            if (!m_stopping.load())
                image = LMImageIO::decodeScaled(request.path, bound);
            QMetaObject::invokeMethod(this, [this, ticket = request.ticket, image] { finished(ticket, image); },
                                      Qt::QueuedConnection);
        });
    }
}

void LMThumbnailLoader::finished(quint64 ticket, const QImage &image)
{
    m_running.remove(ticket);
    emit thumbnailReady(ticket, image);
    startWaiting();
}
