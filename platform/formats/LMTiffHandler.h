#pragma once

#include <QImageIOHandler>
#include <QSize>

// Reads the first page of TIFF files whose samples Qt's own TIFF reader cannot turn into
// pixels: 24- and 64-bit floating point, signed integers and 32- or 64-bit unsigned
// integers, in grayscale or RGB with an optional alpha, through libtiff (every codec and
// predictor it has). Floating-point samples are clamped to 0..1, integers scaled from
// 0..their largest value (negative values are black), as Qt maps its own float files.
class LMTiffHandler : public QImageIOHandler
{
public:
    // Who can produce the pixels of a TIFF file's first page.
    enum class Decoder { None, Qt, Ours };
    // Reads the first page's tags only; the device is left at its start.
    static Decoder decoderFor(QIODevice *device);

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
};
