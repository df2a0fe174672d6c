#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// The fixed lists of file types: the photo types that can be read and the formats the
// batch save can write, as lower-case file-name extensions in a fixed order.
class LMPublicResource
{
public:
    // jpg bmp jpeg gif png tiff tif ico icns tga psd
    static QStringList supportTypes();
    // jpg jpeg bmp png gif tiff; the first is the preselected save format.
    static QStringList saveTypes();
    // The path's extension, lower-cased, is one of supportTypes(). Looks at the name
    // alone: the file need not exist and its content is not examined.
    static bool isSupportedFile(const QString &path);
    // What a drop of the path offers photos: a file that isSupportedFile, or a folder one
    // of whose immediate entries (files or not, sub-folders not looked into) is.
    static bool offersSupportedFile(const QString &path);
    // The local files and folders a drop carries, in its order; none without data.
    static QStringList droppedPaths(const QMimeData *data);
};
