#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <atomic>

// One thumbnail to make: the file to read and a ticket that names the request.
struct LMThumbnailRequest
{
    quint64 ticket = 0;
    QString path;
};

// Makes thumbnails on worker threads by scaled decoding. Requests wait in a queue that
// the owner replaces as the items in view change; only as many run at once as the pool
// has threads, so a replaced queue costs nothing. Results come back on the owner's
// thread. Destroying the loader waits for the decodes already running and drops their
// results.
class LMThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxThreads = 4;

    explicit LMThumbnailLoader(const QSize &bound, QObject *parent = nullptr);
    ~LMThumbnailLoader() override;

    // Replaces the waiting requests with these, first to be made first. Requests
    // already running are not started twice.
    void setRequests(const QList<LMThumbnailRequest> &requests);
    // Drops every waiting request; results of running ones are still delivered.
    void clearRequests();

    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }

signals:
    // A null image when the file cannot be decoded.
    void thumbnailReady(quint64 ticket, const QImage &image);

private:
    void startWaiting();
    void finished(quint64 ticket, const QImage &image);

    QSize m_bound;
    QList<LMThumbnailRequest> m_waiting;
    QSet<quint64> m_running;
    std::atomic<bool> m_stopping{false};
    QThreadPool m_pool;
};
