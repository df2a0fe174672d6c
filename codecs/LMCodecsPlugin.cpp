#include "LMCodecsPlugin.h"

#include "LMAvifEncoder.h"
#include "LMAvifHandler.h"
#include "LMHeifHandler.h"
#include "LMJxlHandler.h"
#include "LMRawHandler.h"

void LMCodecsPlugin::setJpegDecoder(JpegDecoder decoder)
{
    LMRawHandler::setJpegDecoder(decoder);
}

QImageIOHandler *LMCodecsPlugin::createReader(const QByteArray &format) const
{
    if (format == "lmheif")
        return new LMHeifHandler;
    if (format == "lmavif")
        return new LMAvifHandler;
    if (format == "lmjxl")
        return new LMJxlHandler;
    if (format == "lmraw")
        return new LMRawHandler;
    return nullptr;
}

bool LMCodecsPlugin::writeAvif(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                               const LMAvifWriter::Settings &settings) const
{
    return LMAvifEncoder::write(image, device, metadata, settings);
}
