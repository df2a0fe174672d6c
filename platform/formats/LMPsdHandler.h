#pragma once

#include "LMPsdChannelWriter.h"

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>
#include <QSizeF>
#include <QList>
#include <QRgb>

class LMBinaryReader;

// Reads the merged composite image of PSD (version 1) and PSB (version 2) files in every
// colour mode: bitmap (1 bit), grayscale, duotone (as its grayscale), indexed (with its
// transparent index), RGB, CMYK, multichannel and Lab; 8, 16 and, for grayscale and RGB,
// 32-bit float channels; raw and PackBits data. The merged image's alpha is the first
// extra channel when the file says it has transparency; further channels are ignored.
// RGB and indexed colours are converted to sRGB through the file's own profile when it
// carries one. Every length and count is checked against the bytes left before anything
// is allocated from it.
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
        LMPsdColour colour = LMPsdColour::RGB;
    };
    struct Layout {
        Header header;
        QList<QRgb> palette;
        QSizeF dotsPerInch;
        bool mergedAlpha = false;
        int transparentIndex = -1;
        QByteArray iccProfile;
        qint64 imageDataOffset = 0;
    };

    bool readHeader(LMBinaryReader &in, Header *header) const;
    bool readLayout(Layout *layout, bool wantImageData) const;
    qint64 start() const;
    static void applyProfile(QImage *image, const Layout &layout);

    mutable qint64 m_start = -1;
};
