#include "LMBatchManifest.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

LMBatchManifest::~LMBatchManifest()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString LMBatchManifest::open(const QString &path)
{
    read(path);
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return QCoreApplication::translate("LMBatchManifest", "--manifest %1: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

void LMBatchManifest::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break; // cut short by a kill
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        Entry entry;
        entry.source = object.value(QLatin1String("source")).toString();
        entry.sourceSize = object.value(QLatin1String("sourceSize")).toInteger();
        entry.sourceModified = object.value(QLatin1String("sourceModified")).toInteger();
        entry.output = object.value(QLatin1String("output")).toString();
        entry.outputSize = object.value(QLatin1String("outputSize")).toInteger(-1);
        entry.digest = object.value(QLatin1String("digest")).toString();
        if (!entry.source.isEmpty() && !entry.output.isEmpty())
            m_entries.insert(entry.source, entry);
    }
}

bool LMBatchManifest::isDone(const QString &source) const
{
    const auto entry = m_entries.constFind(source);
    if (entry == m_entries.constEnd())
        return false;
    const QFileInfo output(entry->output);
    return output.isFile() && output.size() == entry->outputSize;
}

bool LMBatchManifest::append(const Entry &entry)
{
    if (m_fd < 0)
        return false;
    const QJsonObject object{{QLatin1String("source"), entry.source},
                             {QLatin1String("sourceSize"), entry.sourceSize},
                             {QLatin1String("sourceModified"), entry.sourceModified},
                             {QLatin1String("output"), entry.output},
                             {QLatin1String("outputSize"), entry.outputSize},
                             {QLatin1String("digest"), entry.digest}};
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    if (::fdatasync(m_fd) != 0)
        return false;
    m_entries.insert(entry.source, entry);
    return true;
}

LMBatchManifest::Entry LMBatchManifest::entryFor(const QString &source, const QString &output, const QString &digest)
{
    const QFileInfo in(source);
    Entry entry;
    entry.source = source;
    entry.sourceSize = in.size();
    entry.sourceModified = in.lastModified().toMSecsSinceEpoch();
    entry.output = QFileInfo(output).absoluteFilePath();
    entry.outputSize = QFileInfo(output).size();
    entry.digest = digest;
    return entry;
}
