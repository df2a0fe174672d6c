#pragma once

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <optional>

// The decoded photo behind the canvas's display rendering, kept for one photo at most:
// the full decode and its reduction to the last display size asked for. Each use checks
// the file's size and modification time, so a changed file is read again. Save and
// upload never use it; they decode afresh and keep nothing.
//
// lookup() never decodes: what it lacks is made on the cache's own worker thread, one
// job at a time plus the latest request, and photoReady() tells when it is there. The
// lock is held only to read or install results, never while decoding or resampling.
class LMDisplayPhotoCache : public QObject
{
    Q_OBJECT

public:
    struct Photo {
        // The photo resampled to the display size, in the compositor's pixel format.
        QImage image;
        // Its full pixel size, which photo space spans.
        QSize fullSize;
    };

    struct Lookup {
        // False while the photo at that size is still being made.
        bool ready = false;
        // Ready: the photo at the size asked for (null when the file cannot be decoded).
        // Not ready: a stand-in of another size to show meanwhile, or nothing yet.
        Photo photo;
    };

    ~LMDisplayPhotoCache() override;

    // The one cache of the process.
    static LMDisplayPhotoCache &shared();

    // What is kept now for path at displaySize (resampled smoothly, proportions as given),
    // and a request for the rest. Ready with a null image when the file cannot be decoded
    // or the size is empty or too large.
    Lookup lookup(const QString &path, const QSize &displaySize);

    // Forgets the kept photo; a result still being made for it is dropped.
    void clear();
    // The path of the photo kept now; empty when none is.
    QString keptPath() const;
    // Returns once no job is queued or running.
    void waitForIdle();

signals:
    // Emitted from the worker thread when a stand-in or the photo for path is kept.
    void photoReady(const QString &path);

private:
    struct FileStamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &other) const = default;
    };
    struct Request {
        FileStamp stamp;
        QSize displaySize;
        bool operator==(const Request &other) const = default;
    };
    struct StandIn {
        FileStamp stamp;
        Photo photo;
    };

    LMDisplayPhotoCache();

    static FileStamp stampOf(const QString &path);
    static bool isDisplayable(const QSize &displaySize);
    static QImage decodeForCompose(const QString &path);
    static QImage reduced(const QImage &full, const QSize &displaySize);

    bool holds(const FileStamp &stamp) const;
    void install(const FileStamp &stamp, const QImage &full, const QImage &reduction);
    void enqueue(const Request &request);
    void runQueue();
    void process(const Request &job);
    void makeStandIn(const Request &job);
    bool isWanted(const FileStamp &stamp) const;
    bool isSuperseded(const Request &job) const;

    mutable QMutex m_lock;
    FileStamp m_stamp;
    bool m_loaded = false;
    QImage m_full;
    QImage m_reduced;
    // The photo the display asked for last; results for any other are dropped.
    FileStamp m_wanted;
    std::optional<StandIn> m_standIn;
    std::optional<Request> m_inFlight;
    std::optional<Request> m_pending;
    bool m_running = false;
    // Last member: destroyed first, it waits for the running job.
    QThreadPool m_pool;
};
