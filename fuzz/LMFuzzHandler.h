#pragma once

// The body of the library readers' fuzz targets: the header read, then a decode that must
// give the size the header gave.

#include <QBuffer>
#include <QImage>
#include <QImageIOHandler>
#include <QVariant>
#include <cstddef>
#include <cstdint>

// Headers claiming more are read but not decoded: the library would allocate beyond the
// fuzzer's memory limit, as the reader allows for photos.
constexpr qint64 kFuzzMaxDecodedPixels = 16'000'000;

template <class Handler>
int fuzzHandler(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Handler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        return 0;
    const QSize header = handler.option(QImageIOHandler::Size).toSize();
    (void)handler.option(QImageIOHandler::ImageTransformation);
    if (header.isEmpty() || qint64(header.width()) * header.height() > kFuzzMaxDecodedPixels)
        return 0;
    QImage image;
    if (handler.read(&image) && image.size() != header)
        __builtin_trap(); // the decoded size must be the size the header gave
    return 0;
}
