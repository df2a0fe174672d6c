#include "LMPublicResource.h"

#include "LMFileTypes.h"

#include <QFileInfo>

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
