#include "LMPublicResource.h"

#include "LMFileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

QStringList LMPublicResource::supportTypes()
{
    return LMFileTypes::readExtensions();
}

QStringList LMPublicResource::saveTypes()
{
    return LMFileTypes::saveExtensions();
}

bool LMPublicResource::isSupportedFile(const QString &path)
{
    // suffix(): the text after the last dot of the file name ("a.tar.JPG" gives "JPG").
    return !LMFileTypes::readerForExtension(QFileInfo(path).suffix()).isEmpty();
}

bool LMPublicResource::offersSupportedFile(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return isSupportedFile(path);
    const QStringList names
        = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    return std::any_of(names.cbegin(), names.cend(), &LMPublicResource::isSupportedFile);
}

QStringList LMPublicResource::droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
