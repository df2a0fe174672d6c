#include "LMBatchInput.h"

#include "LMFileTypes.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

QString LMBatchInput::collect(const QStringList &arguments, bool recursive)
{
    m_photos.clear();
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir())
            addFolder(info.absoluteFilePath(), recursive);
        else if (info.exists())
            m_photos.append(info.absoluteFilePath());
        else
            return QCoreApplication::translate("LMBatchInput", "%1: no such photo or folder").arg(argument);
    }
    std::sort(m_photos.begin(), m_photos.end());
    m_photos.erase(std::unique(m_photos.begin(), m_photos.end()), m_photos.end());
    return {};
}

void LMBatchInput::addFolder(const QString &folder, bool recursive)
{
    QStringList filters;
    for (const QString &extension : LMFileTypes::readExtensions())
        filters << QStringLiteral("*.") + extension;
    QDirIterator it(folder, filters, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!file.fileName().startsWith(QLatin1Char('.')))
            m_photos.append(file.absoluteFilePath());
    }
}
