#include "LMDisplayPhotoCache.h"

#include "LMComposer.h"
#include "LMImageIO.h"

#include <QFileInfo>
#include <QMutexLocker>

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

void LMDisplayPhotoCache::load(const FileStamp &stamp)
{
    // Drop the old photo first: one photo at most is ever held.
    m_full = QImage();
    m_reduced = QImage();
    m_stamp = stamp;
    m_loaded = true;
    QImage decoded = LMImageIO::decode(stamp.path);
    if (!decoded.isNull())
        decoded.convertTo(LMComposer::composeFormat(decoded));
    m_full = std::move(decoded);
}

LMDisplayPhotoCache::Photo LMDisplayPhotoCache::photoAt(const QString &path, const QSize &displaySize)
{
    if (displaySize.isEmpty() || qint64(displaySize.width()) * displaySize.height() > LMImageIO::kMaxPixels)
        return {};
    QMutexLocker locker(&m_lock);
    const FileStamp stamp = stampOf(path);
    if (!m_loaded || !(stamp == m_stamp))
        load(stamp);
    if (m_full.isNull())
        return {};
    if (m_reduced.size() != displaySize) {
        m_reduced = displaySize == m_full.size()
            ? m_full
            : m_full.scaled(displaySize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return Photo{m_reduced, m_full.size()};
}

void LMDisplayPhotoCache::clear()
{
    QMutexLocker locker(&m_lock);
    m_stamp = FileStamp();
    m_loaded = false;
    m_full = QImage();
    m_reduced = QImage();
}

QString LMDisplayPhotoCache::keptPath() const
{
    QMutexLocker locker(&m_lock);
    return m_loaded ? m_stamp.path : QString();
}
