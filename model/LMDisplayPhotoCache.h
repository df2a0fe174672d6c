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
// the full decode and its reduction to the last display size asked for. The file's size
// and modification time are read when it is decoded and again only when checkFile() is
// called (when a photo is shown and when the window becomes active), so a repaint reads
// nothing from disk. Save and upload never use it; they decode afresh and keep nothing.
//
// lookup() never decodes: what it lacks is made on the cache's own worker thread, one
// job at a time plus the latest request, and photoReady() tells when it is there. The
// lock is held only to read or install results, never while decoding or resampling.
// Its owner (the application controller; tests make their own) destroys it before the
// application object, which waits for the job running.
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
        // Ready: the photo at the size asked for (null when the file cannot be decoded or
        // the size is empty or too large). Not ready: a stand-in of another size to show
        // meanwhile, or nothing yet.
        Photo photo;
    };

    explicit LMDisplayPhotoCache(QObject *parent = nullptr);
    ~LMDisplayPhotoCache() override;

    // What is kept now for path at displaySize (resampled smoothly, proportions as given),
    // and a request for the rest. Ready with a null image when the file cannot be decoded
    // or the size is empty or too large.
    Lookup lookup(const QString &path, const QSize &displaySize);

    // Reads the file's size and modification time again. When the photo kept for path was
    // decoded from another version of the file, it is forgotten (its reduction stands in
    // until the file is decoded again) and true is returned.
    bool checkFile(const QString &path);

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
        QString path;
        QSize displaySize;
        // The cache's generation when asked: a request of an older one is not answered.
        quint64 generation = 0;
        bool operator==(const Request &other) const = default;
    };
    struct StandIn {
        QString path;
        Photo photo;
    };

    static FileStamp stampOf(const QString &path);
    static bool isDisplayable(const QSize &displaySize);
    static QImage decodeForCompose(const QString &path);
    static QImage reduced(const QImage &full, const QSize &displaySize);

    bool holds(const QString &path) const;
    // Keeps what job made, unless the photo is no longer wanted or the file was checked or
    // the cache cleared since job was asked for; false when nothing was kept.
    bool install(const Request &job, const FileStamp &stamp, const QImage &full, const QImage &reduction);
    void forgetKept();
    void enqueue(const Request &request);
    void runQueue();
    void process(const Request &job);
    void makeStandIn(const Request &job);
    bool isWanted(const QString &path) const;
    bool isSuperseded(const Request &job) const;

    mutable QMutex m_lock;
    // Raised by checkFile() when it forgets a changed file and by clear(): work begun before
    // is not installed.
    quint64 m_generation = 0;
    FileStamp m_stamp;
    bool m_loaded = false;
    QImage m_full;
    QImage m_reduced;
    // The photo the display asked for last; results for any other are dropped.
    QString m_wanted;
    std::optional<StandIn> m_standIn;
    std::optional<Request> m_inFlight;
    std::optional<Request> m_pending;
    bool m_running = false;
    // Last member: destroyed first, it waits for the running job.
    QThreadPool m_pool;
};
