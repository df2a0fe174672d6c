#pragma once

#include <QImageIOHandler>
#include <QSize>
#include <QSizeF>
#include <QList>
#include <QRgb>

class LMBinaryReader;

// Reads the merged composite image of PSD (version 1) and PSB (version 2) files: 8 and
// 16 bits per channel; grayscale, indexed, RGB and CMYK modes; raw and PackBits data;
// the merged transparency when the file records one. Every length and count is checked
// against the bytes left before anything is allocated from it.
class LMPsdHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    static bool canRead(QIODevice *device);

    // Resolution from the file's resolution resource, in dots per inch; an empty size
    // when the file records none. Reads no pixel data.
    QSizeF dotsPerInch() const;

private:
    struct Header {
        int version = 0;
        int channels = 0;
        int width = 0;
        int height = 0;
        int depth = 0;
        int mode = 0;
    };
    struct Layout {
        Header header;
        QList<QRgb> palette;
        QSizeF dotsPerInch;
        bool mergedAlpha = false;
        qint64 imageDataOffset = 0;
    };

    bool readHeader(LMBinaryReader &in, Header *header) const;
    bool readLayout(Layout *layout, bool wantImageData) const;
    qint64 start() const;

    mutable qint64 m_start = -1;
};
