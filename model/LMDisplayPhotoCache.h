#pragma once

#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

// The decoded photo behind the canvas's display rendering, kept for one photo at most:
// the full decode and its reduction to the last display size asked for. Each use checks
// the file's size and modification time, so a changed file is read again. Save and
// upload never use it; they decode afresh and keep nothing.
class LMDisplayPhotoCache
{
public:
    struct Photo {
        // The photo resampled to the display size, in the compositor's pixel format.
        QImage image;
        // Its full pixel size, which photo space spans.
        QSize fullSize;
    };

    // The one cache of the process.
    static LMDisplayPhotoCache &shared();

    // The photo at path resampled to displaySize (smooth, proportions as given); a null
    // image when the file cannot be decoded or the size is empty or too large.
    Photo photoAt(const QString &path, const QSize &displaySize);

    // Forgets the kept photo.
    void clear();
    // The path of the photo kept now; empty when none is.
    QString keptPath() const;

private:
    struct FileStamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &other) const = default;
    };

    static FileStamp stampOf(const QString &path);
    void load(const FileStamp &stamp);

    mutable QMutex m_lock;
    FileStamp m_stamp;
    bool m_loaded = false;
    QImage m_full;
    QImage m_reduced;
};
