#pragma once

#include "LMAvifWriter.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

class QIODevice;
class QImageIOHandler;

// What the codecs module (LMCodecModule) offers the core: readers of "lmheif", "lmavif",
// "lmjxl" and "lmraw" and the AVIF encoding. Core and module are built together; the
// module's metadata names the version it was built for.
class LMCodecInterface
{
public:
    // Decodes a JPEG at a size of at least atLeast (the whole image when invalid).
    using JpegDecoder = QImage (*)(QIODevice *device, const QSize &atLeast);

    virtual ~LMCodecInterface() = default;
    // The core's JPEG decoder, for the previews embedded in camera raw files. Set once,
    // before the first reader is made.
    virtual void setJpegDecoder(JpegDecoder decoder) = 0;
    // A new reader of format, its device not yet set; null for other formats.
    virtual QImageIOHandler *createReader(const QByteArray &format) const = 0;
    virtual bool writeAvif(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                           const LMAvifWriter::Settings &settings) const = 0;
};

#define LMCodecInterface_iid "com.tessivo.Lumora.CodecInterface/1"
Q_DECLARE_INTERFACE(LMCodecInterface, LMCodecInterface_iid)
