#pragma once

#include <QImageIOHandler>
#include <QList>
#include <QRgb>

class LMBinaryReader;

// Reads TGA files: raw and run-length encoded; truecolour of 15, 16, 24 and 32 bits,
// colour-mapped and grayscale; bottom-left and top-left origins (and right-to-left rows).
// Every length and count is checked against the bytes left before anything is
// allocated from it.
class LMTgaHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // The header is plausible as a TGA file's (the format has no signature).
    static bool canRead(QIODevice *device);

private:
    struct Header {
        int idLength = 0;
        int colourMapType = 0;
        int imageType = 0;
        int mapFirst = 0;
        int mapLength = 0;
        int mapEntryBits = 0;
        int width = 0;
        int height = 0;
        int pixelBits = 0;
        int descriptor = 0;

        int alphaBits() const { return descriptor & 0x0f; }
        bool topOrigin() const { return descriptor & 0x20; }
        bool rightToLeft() const { return descriptor & 0x10; }
        bool runLength() const { return imageType >= 9; }
        int kind() const { return imageType & 7; } // 1 colour-mapped, 2 truecolour, 3 grayscale
        bool hasAlpha() const;
    };

    static bool parseHeader(const QByteArray &bytes, Header *header);
    bool readHeader(Header *header) const;
    bool readPalette(LMBinaryReader &in, const Header &h, QList<QRgb> *palette) const;
    qint64 start() const;

    mutable qint64 m_start = -1;
};
