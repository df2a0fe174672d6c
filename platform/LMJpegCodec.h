#pragma once

#include "LMEmbeddedMetadata.h"

#include <QImage>
#include <QSize>

class QIODevice;

// JPEG straight through libjpeg-turbo: decoding into the 32-bit layout the compositor draws
// on (Grayscale8 for grey files), with the DCT's own scaling, and encoding from it, each
// without an intermediate copy of the pixels. Files in CMYK or YCCK are not read here
// (callers keep Qt's reader for them); only 32-bit images are encoded here.
class LMJpegCodec
{
public:
    // The pixels as stored (no orientation applied), with the file's ICC profile and
    // resolution; reduced by the DCT to the smallest size of at least atLeast when given.
    // A null image when undecodable or not ours to read (*unsupported then says which).
    // Reads from the device's current position.
    static QImage decode(QIODevice *device, const QSize &atLeast = QSize(), bool *unsupported = nullptr);

    static bool canEncode(const QImage &image);
    // Whether every block of metadata fits in the markers encode() writes.
    static bool canCarry(const LMEmbeddedMetadata &metadata);
    // Baseline JPEG at quality with 4:2:0 chroma, the image's resolution in its JFIF header,
    // then the metadata (EXIF and XMP in APP1, IPTC in APP13, the comment in COM) and the
    // image's colour space, or else the metadata's profile, in APP2; false on failure (the
    // device may then hold part of a file). Blocks that do not fit are left out.
    static bool encode(const QImage &image, QIODevice *device, int quality, const LMEmbeddedMetadata &metadata = {});
};
