// libFuzzer target for our TIFF reader (the sample formats Qt's reader cannot decode):
// libtiff's directory reading, strips and tiles, contiguous and separate planes.

#include "LMTiffHandler.h"

#include <QBuffer>
#include <QImage>
#include <QVariant>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LMTiffHandler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        return 0;
    const QSize size2 = handler.option(QImageIOHandler::Size).toSize();
    (void)handler.option(QImageIOHandler::ImageFormat);
    QImage image;
    // Keep each run small: the header's size is what a decode would allocate.
    if (qint64(size2.width()) * size2.height() > 4'000'000)
        return 0;
    if (handler.read(&image) && image.size() != size2)
        __builtin_trap(); // the decoded size must be the size the header gave
    return 0;
}
