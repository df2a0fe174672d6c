#pragma once

#include <QFile>

// A file being written for LMSafeFileWriter: every few megabytes that reach the file, the
// kernel is asked to start writing them to disk, so that the sync before the file gets its
// name waits for the last stretch only instead of for the whole file.
class LMSafeFileWriterDevice : public QFile
{
public:
    static constexpr qint64 kWritebackStep = 4 * 1024 * 1024;

    LMSafeFileWriterDevice() = default;

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    void startWriteback();

    qint64 m_writebackFrom = 0; // where the data not yet sent to disk begins
};
