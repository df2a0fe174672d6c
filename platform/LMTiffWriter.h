#pragma once

#include "LMEmbeddedMetadata.h"

#include <QImage>

class QIODevice;

// Uncompressed TIFF of 8-bit RGB (Format_RGB888, or opaque RGB32 converted band by band),
// 32-bit RGBA and 8-bit grey images, written from the image's rows, with the samples, tags and
// strips Qt's TIFF writer gives the same image, and a photo's metadata in the same pass. An
// EXIF block opens the file as it is, so its offsets stay right: its first IFD's entries are
// copied into the image's IFD, which follows the pixels, and the header is pointed at that IFD
// instead. XMP, IPTC and the ICC profile (the image's colour space's, else the metadata's) go
// in their TIFF tags. TIFF has no place for the comment; the Photoshop block is the IPTC
// records again and is left out.
class LMTiffWriter
{
public:
    static bool canWrite(const QImage &image);
    // Whether write() can carry every block TIFF has a place for: an EXIF block must be a
    // valid little-endian one whose entries fit in one IFD next to the image's.
    static bool canCarry(const LMEmbeddedMetadata &metadata);
    // False on failure (the device may then hold part of a file), or for an EXIF block with
    // more entries than fit; one that is not valid is left out.
    static bool write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata = {});
};
