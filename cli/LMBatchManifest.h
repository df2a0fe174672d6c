#pragma once

#include <QHash>
#include <QString>

// A shard's record of what it wrote: one JSON line per photo (source path, size and
// modification time, output path and size, the watermarks' digest), appended and synced
// to disk before the next photo is recorded, so a run killed at any point leaves every
// finished line intact. A line cut short by a kill is ignored on reading.
class LMBatchManifest
{
public:
    struct Entry {
        QString source;
        qint64 sourceSize = 0;
        qint64 sourceModified = 0; // ms since the epoch
        QString output;
        qint64 outputSize = 0;
        QString digest;
    };

    LMBatchManifest() = default;
    ~LMBatchManifest();
    LMBatchManifest(const LMBatchManifest &) = delete;
    LMBatchManifest &operator=(const LMBatchManifest &) = delete;

    // Reads the entries already there (none when the file is missing) and opens it for
    // appending; an error text, or empty.
    QString open(const QString &path);
    bool isOpen() const { return m_fd >= 0; }
    // Whether the manifest records source with its output still there at that size.
    bool isDone(const QString &source) const;
    // The output recorded for source, empty when none.
    QString outputOf(const QString &source) const { return m_entries.value(source).output; }
    // Appends and syncs one line; false when it could not be written.
    bool append(const Entry &entry);

    static Entry entryFor(const QString &source, const QString &output, const QString &digest);

private:
    void read(const QString &path);

    int m_fd = -1;
    QHash<QString, Entry> m_entries; // the last entry of each source
};
