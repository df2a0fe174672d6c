#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

class QIODevice;

// JPEG straight through libjpeg-turbo: decoding into the 32-bit layout the compositor draws
// on (Grayscale8 for grey files), with the DCT's own scaling, and encoding from it, each
// without an intermediate copy of the pixels. Files in CMYK or YCCK are not read here
// (callers keep Qt's reader for them); only 32-bit images are encoded here.
class LMJpegCodec
{
public:
    // A marker written into the encoded stream after the JFIF header, before the ICC
    // profile: APPn or COM code and its payload (at most kMaxMarkerPayload bytes).
    struct Marker {
        int code;
        QByteArray payload;
    };
    static constexpr qsizetype kMaxMarkerPayload = 65533;

    // The pixels as stored (no orientation applied), with the file's ICC profile and
    // resolution; reduced by the DCT to the smallest size of at least atLeast when given.
    // A null image when undecodable or not ours to read (*unsupported then says which).
    // Reads from the device's current position.
    static QImage decode(QIODevice *device, const QSize &atLeast = QSize(), bool *unsupported = nullptr);

    static bool canEncode(const QImage &image);
    // Baseline JPEG at quality with 4:2:0 chroma, the image's resolution in its JFIF header,
    // then markers and the image's colour space as an ICC profile; false on failure (the
    // device may then hold part of a file). Markers too large are left out.
    static bool encode(const QImage &image, QIODevice *device, int quality, const QList<Marker> &markers = {});
};
