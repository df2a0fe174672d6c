#pragma once

#include <QImageIOHandler>
#include <QList>
#include <QRgb>

class LMBinaryReader;

// Reads TGA files: raw and run-length encoded; truecolour of 15, 16, 24 and 32 bits,
// colour-mapped (maps of 15, 16, 24 and 32 bits) and grayscale; bottom-left and top-left
// origins (and right-to-left rows). Whether the attribute bits are transparency is what
// the extension area's attribute type says (0, 1, 2: no; 3: straight alpha;
// 4: premultiplied); without one, the descriptor's count of attribute bits, and for a
// 32-bit colour map its alpha unless every entry is fully transparent.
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
        // Whether the pixels (or map entries) have room for attribute bits.
        bool canHoldAlpha() const;
    };
    enum class Alpha { None, Straight, Premultiplied, FromMap };

    static bool parseHeader(const QByteArray &bytes, Header *header);
    bool readHeader(Header *header) const;
    bool readPalette(LMBinaryReader &in, const Header &h, Alpha alpha, QList<QRgb> *palette) const;
    // How the attribute bits are to be taken, from the extension area or the descriptor.
    Alpha alphaOf(const Header &h) const;
    static QImage::Format formatOf(Alpha alpha);
    qint64 start() const;

    mutable qint64 m_start = -1;
};
