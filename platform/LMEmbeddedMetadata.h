#pragma once

#include <QByteArray>

// A photo's metadata ready for an encoder to write into its file as it encodes, each block
// in the form image files keep it. Empty blocks are not written.
struct LMEmbeddedMetadata {
    // EXIF as a little-endian TIFF structure (header, IFD0 and its sub-IFDs) whose offsets
    // count from its first byte: what follows "Exif\0\0" in JPEG and fills PNG's eXIf.
    QByteArray exif;
    QByteArray xmp;       // the XMP packet
    QByteArray iptc;      // IPTC IIM records
    QByteArray photoshop; // the same records in a Photoshop image resource block
    QByteArray comment;   // the source's own comment
    // The source's ICC profile, for an encoder to embed when the image's colour space gives
    // none (a profile Qt could not parse).
    QByteArray icc;
};
