#include "LMPublicResource.h"

#include <QFileInfo>

QStringList LMPublicResource::supportTypes()
{
    return {QStringLiteral("jpg"), QStringLiteral("bmp"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("png"), QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("ico"),
            QStringLiteral("icns"), QStringLiteral("tga"), QStringLiteral("psd")};
}

QStringList LMPublicResource::saveTypes()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
            QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tiff")};
}

bool LMPublicResource::isSupportedFile(const QString &path)
{
    // suffix(): the text after the last dot of the file name ("a.tar.JPG" gives "JPG").
    const QString extension = QFileInfo(path).suffix().toLower();
    return !extension.isEmpty() && supportTypes().contains(extension);
}
