#pragma once

#include <QString>
#include <QStringList>

// The photos of a batch: the files given and the readable photos in the folders given (in
// their sub-folders too when recursive), as absolute paths, each once, sorted, so every
// shard of a run sees the same list.
class LMBatchInput
{
public:
    // An error naming the argument that is neither a file nor a folder, or empty.
    QString collect(const QStringList &arguments, bool recursive);

    const QStringList &photos() const { return m_photos; }
    // Whether the photo at index of the sorted list belongs to shard index of count.
    static bool inShard(qint64 photoIndex, int shardIndex, int shardCount)
    {
        return photoIndex % shardCount == shardIndex;
    }

private:
    void addFolder(const QString &folder, bool recursive);

    QStringList m_photos;
};
