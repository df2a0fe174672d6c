#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>

class QIODevice;

// Facts read from an image file's header alone, without decoding any pixels.
class LMImageHeader
{
public:
    // The resolution the file records, in dots per inch, for a file of the given reader
    // format ("jpeg", "png", "tiff", "bmp", "lmpsd"); an empty size when it records none.
    // The device is read from its start.
    static QSizeF dotsPerInch(QIODevice *device, const QByteArray &format);

    // The pixel size of the largest icon in an ICNS file that Qt's reader decodes, from
    // the icon directory; an empty size when there is none.
    static QSize largestIcnsIcon(QIODevice *device);

private:
    static QSizeF jpegDotsPerInch(QIODevice *device);
    static QSizeF pngDotsPerInch(QIODevice *device);
    static QSizeF tiffDotsPerInch(QIODevice *device);
    static QSizeF bmpDotsPerInch(QIODevice *device);
};
