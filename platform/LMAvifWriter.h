#pragma once

#include "LMEmbeddedMetadata.h"

#include <QImage>
#include <QtGlobal>

class QIODevice;

// AVIF (8-bit 4:2:0, the alpha kept when the image has it) at a quality and an encoder
// speed; the image's colour space, or else the metadata's profile, as its ICC profile (sRGB
// in nclx without either); EXIF and XMP as metadata items (AVIF has no place for IPTC or a
// comment). The encoder lives in the codecs module (LMCodecModule), loaded by the first write.
class LMAvifWriter
{
public:
    struct Settings {
        int quality = 70; // 0-100, as the quantizer 63-0
        int speed = 8;    // 0 slowest - 10 fastest: fast enough for a batch of large photos
        bool operator==(const Settings &) const = default;
    };
    // The largest side AV1 codes in one frame.
    static constexpr int kMaxSide = 65536;
    // The quantizer of the lowest quality.
    static constexpr int kWorstQuantizer = 63;

    static bool canWrite(const QImage &image)
    {
        return !image.isNull() && image.width() <= kMaxSide && image.height() <= kMaxSide;
    }
    // False on any failure of the encoder or the device, which may then hold part of a
    // file, and when the codecs module cannot be loaded (nothing written then).
    static bool write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                      const Settings &settings);
    // At the default settings.
    static bool write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata = {});
    // The quantizer a quality is encoded at.
    static constexpr int quantizer(int quality)
    {
        return ((100 - qBound(0, quality, 100)) * kWorstQuantizer + 50) / 100;
    }
};
