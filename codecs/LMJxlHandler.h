#pragma once

#include <QImageIOHandler>
#include <QSize>

// Reads JPEG XL files (bare code streams and containers) through libjxl: the image upright,
// in 8-bit channels or, for deeper samples, 16-bit ones, with its alpha and the colour
// profile of its pixels. The header read feeds the decoder only until the basic information.
class LMJxlHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // The device's first bytes carry the format's signature (LMCodecSignatures::jxl).
    static bool canRead(QIODevice *device);

private:
    struct Header {
        QSize size; // upright
        bool alpha = false;
        bool deep = false;
    };
    bool readHeader(Header *header) const;
};
