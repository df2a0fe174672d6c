#include "LMSafeFileWriter.h"

#include "LMSafeFileWriterDevice.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The data of a file on disk.
bool syncData(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

// Moves from to to, failing with EEXIST instead of replacing anything at to.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
#endif
    // File systems without the flag: link never replaces either.
    if (::link(from.constData(), to.constData()) != 0)
        return -1;
    ::unlink(from.constData());
    return 0;
}

// The umask, read without changing it (umask() would, for every thread at once).
mode_t processUmask()
{
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

} // namespace

LMSafeFileWriter::LMSafeFileWriter(const QString &folder)
    : m_folder(folder)
{
}

LMSafeFileWriter::~LMSafeFileWriter()
{
    discard();
}

bool LMSafeFileWriter::write(const std::function<bool(QIODevice *)> &write,
                             const std::function<void(const QString &)> &edit)
{
    discard();
    QByteArray pattern = native(m_folder + QStringLiteral("/.lumora-save-XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = systemError();
        return false;
    }
    m_tempPath = QFile::decodeName(pattern);
    ::fchmod(fd, 0666 & ~processUmask());

    bool ok;
    {
        LMSafeFileWriterDevice file;
        ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
        ok = ok && write(&file);
        ok = ok && file.flush();
        if (!ok)
            m_error = file.errorString().isEmpty() ? QStringLiteral("encoding failed") : file.errorString();
    }
    if (::close(fd) != 0 && ok) {
        m_error = systemError();
        ok = false;
    }
    if (ok && edit)
        edit(m_tempPath);
    if (ok && !syncData(pattern)) {
        m_error = systemError();
        ok = false;
    }
    if (!ok)
        discard();
    return ok;
}

LMSafeFileWriter::Placed LMSafeFileWriter::place(const QString &name)
{
    if (m_tempPath.isEmpty())
        return Placed::Failed;
    if (renameNoReplace(native(m_tempPath), native(m_folder + QLatin1Char('/') + name)) != 0) {
        if (errno == EEXIST)
            return Placed::NameTaken;
        m_error = systemError();
        discard();
        return Placed::Failed;
    }
    // The data was on disk before the name, so a crash never leaves a partial file under
    // it; the name itself becomes durable with the folder's next journal commit.
    m_tempPath.clear();
    return Placed::Done;
}

void LMSafeFileWriter::discard()
{
    if (!m_tempPath.isEmpty())
        ::unlink(native(m_tempPath).constData());
    m_tempPath.clear();
}
