#pragma once

#include "LMAvifWriter.h"

// The AVIF encoding behind LMAvifWriter, through libavif.
class LMAvifEncoder
{
public:
    static bool write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                      const LMAvifWriter::Settings &settings);
};
