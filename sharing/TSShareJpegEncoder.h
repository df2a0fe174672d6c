#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a composed photo as JPEG within a network's size limit: quality 92 first, then
// lower qualities, then the long edge made smaller step by step. Only the pixels are
// written: no EXIF, no comments, so no position or other metadata leaves the machine.
class TSShareJpegEncoder
{
public:
    struct Result {
        QByteArray bytes; // empty when the photo cannot be made to fit
        int quality = 0;
        QSize size;
    };

    static constexpr int kFirstQuality = 92;
    static constexpr int kSmallestLongEdge = 320;

    static Result encodeToFit(const QImage &photo, qint64 maxBytes);
    static QByteArray encode(const QImage &pixels, int quality);

private:
    static QImage opaquePixels(const QImage &photo);
};
