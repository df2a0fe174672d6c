#pragma once

#include <QImageIOHandler>
#include <QSize>

// Reads the first page of TIFF files whose samples Qt's own TIFF reader cannot turn into
// pixels, through libtiff (every codec and predictor it has): 64-bit floating point,
// signed integers and 32- or 64-bit unsigned integers in grayscale, RGB or CMYK; 16- and
// 32-bit floating point in grayscale and CMYK; 16-bit CMYK; each with an optional alpha.
// Floating-point samples are clamped to 0..1 as Qt maps its own float files, integers
// scaled from 0..their largest value (negative values are black); CMYK holds ink amounts.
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
