#pragma once

#include <QString>

class LMPhotoSnapshot;
class QIODevice;

// A JPEG photo saved as JPEG at its own size without a generation of loss: only the MCUs
// its watermarks touch (their turned bounds and shadows) are decoded, composed as the
// whole composition would compose them and coded again with the photo's own tables;
// every other block keeps its coefficients. The pixels stay as stored and the EXIF
// orientation is kept, the watermarks being composed on the photo as it is shown.
class LMLosslessJpegSave
{
public:
    // Whether photos saved as saveType may take this way.
    static bool servesSaveType(const QString &saveType);

    // Writes the composed photo into device with its metadata, or answers false when the
    // photo is not one this serves: not a JPEG, a coding the block editor does not serve
    // (arithmetic, 12-bit, CMYK or YCCK), a size other than the snapshot's, metadata too
    // large for the markers, coloured watermarks on a grey file, or coefficients its
    // coding cannot hold. The device may then
    // hold part of a file, and the photo takes the whole decode and encode instead.
    static bool save(const LMPhotoSnapshot &snapshot, QIODevice *device);
};
