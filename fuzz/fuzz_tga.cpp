// libFuzzer target for the TGA reader: raw and run-length data, every pixel depth,
// colour maps and both origins.

#include "LMTgaHandler.h"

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
    LMTgaHandler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        return 0;
    const QSize size2 = handler.option(QImageIOHandler::Size).toSize();
    QImage image;
    if (handler.read(&image) && image.size() != size2)
        __builtin_trap(); // the decoded size must be the size the header gave
    return 0;
}
