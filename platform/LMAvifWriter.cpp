#include "LMAvifWriter.h"

#include "LMCodecInterface.h"
#include "LMCodecModule.h"

#include <QIODevice>

bool LMAvifWriter::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata, const Settings &settings)
{
    if (!canWrite(image) || !device || !device->isWritable())
        return false;
    const LMCodecInterface *codecs = LMCodecModule::codecs();
    return codecs && codecs->writeAvif(image, device, metadata, settings);
}

bool LMAvifWriter::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata)
{
    return write(image, device, metadata, Settings());
}
