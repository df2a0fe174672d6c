#include "LMSaveNaming.h"

#include "LMImageIO.h"
#include "LMTextTokens.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

LMSaveNaming::LMSaveNaming(const LMSaveOptions &options, qint64 photoCount)
    : m_options(options)
    , m_photoCount(photoCount)
{
}

QString LMSaveNaming::baseName(const QString &photoPath, qint64 index) const
{
    if (m_options.keepFileName)
        return QFileInfo(photoPath).completeBaseName();
    if (hasTokens()) {
        if (m_factsPath != photoPath) {
            m_facts = LMPhotoFacts::read(photoPath, LMImageIO::pixelSize(photoPath));
            m_factsPath = photoPath;
        }
        const QString name = LMTextTokens::expandForFileName(m_options.commonName, m_facts, index + 1);
        return name.isEmpty() ? QFileInfo(photoPath).completeBaseName() : name;
    }
    // A typed name names a file in the chosen folder, never a path out of it.
    QString name = m_options.commonName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

bool LMSaveNaming::hasTokens() const
{
    return !m_options.keepFileName && LMTextTokens::hasTokens(m_options.commonName);
}

QString LMSaveNaming::candidate(const QString &photoPath, qint64 index, int k) const
{
    const QString base = baseName(photoPath, index);
    const QString ext = m_options.fileType;
    if (k > 0)
        return QStringLiteral("%1_%2.%3").arg(base, QString::number(k), ext);
    // A name with tokens is numbered by its own {counter}, if at all.
    if (m_options.keepFileName || m_photoCount == 1 || hasTokens())
        return QStringLiteral("%1.%2").arg(base, ext);
    return QStringLiteral("%1%2.%3").arg(base, QString::number(index + 1), ext);
}

int LMSaveNaming::freeCounter(const QString &folder, const QString &photoPath, qint64 index, int from) const
{
    int k = from;
    while (isTaken(folder + QLatin1Char('/') + candidate(photoPath, index, k)))
        ++k;
    return k;
}

bool LMSaveNaming::isTaken(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QList<int> LMSaveNaming::plannedCounters(const QStringList &photoPaths) const
{
    QList<int> counters;
    counters.reserve(photoPaths.size());
    QSet<QString> claimed;
    for (qint64 i = 0; i < photoPaths.size(); ++i) {
        int k = 0;
        while (claimed.contains(candidate(photoPaths.at(i), i, k)))
            ++k;
        claimed.insert(candidate(photoPaths.at(i), i, k));
        counters.append(k);
    }
    return counters;
}
