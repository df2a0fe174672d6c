#include "LMSafeFileWriterDevice.h"

#include <fcntl.h>
#include <unistd.h>

qint64 LMSafeFileWriterDevice::writeData(const char *data, qint64 len)
{
    const qint64 written = QFile::writeData(data, len);
    if (written > 0)
        startWriteback();
    return written;
}

void LMSafeFileWriterDevice::startWriteback()
{
    const int fd = handle();
    if (fd < 0)
        return;
    // The kernel's offset: what is still in QFile's buffer has not reached the file.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || end - m_writebackFrom < kWritebackStep)
        return;
    // Only a hint: the sync that makes the file durable comes later, whatever this does.
    ::sync_file_range(fd, m_writebackFrom, end - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = end;
}
