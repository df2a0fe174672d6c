#include "LMPsdHandler.h"

#include "LMBinaryReader.h"
#include "LMImageIO.h"

#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <cstring>
#include <vector>

namespace {

enum Mode { Grayscale = 1, Indexed = 2, RGB = 3, CMYK = 4 };
enum Compression { Raw = 0, PackBits = 1 };
constexpr int kResolutionResource = 0x03ED;

int colourChannels(int mode)
{
    switch (mode) {
    case Grayscale:
    case Indexed:
        return 1;
    case RGB:
        return 3;
    case CMYK:
        return 4;
    default:
        return 0;
    }
}

// Unpacks one PackBits row into out (exactly size bytes); false on malformed data.
bool unpackBits(const uchar *in, qint64 inSize, uchar *out, qint64 size)
{
    qint64 i = 0;
    qint64 o = 0;
    while (o < size) {
        if (i >= inSize)
            return false;
        const int n = qint8(in[i++]);
        if (n >= 0) {
            const qint64 count = n + 1;
            if (count > inSize - i || count > size - o)
                return false;
            std::memcpy(out + o, in + i, size_t(count));
            i += count;
            o += count;
        } else if (n != -128) {
            const qint64 count = 1 - n;
            if (i >= inSize || count > size - o)
                return false;
            std::memset(out + o, in[i++], size_t(count));
            o += count;
        }
    }
    return true;
}

// Where each channel's samples go in a 32-bit pixel, as byte offsets.
struct PixelSlots {
    static int red() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 2 : 1; }
    static int green() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 1 : 2; }
    static int blue() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0 : 3; }
    static int alpha() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0; }
};

class ChannelWriter
{
public:
    ChannelWriter(QImage *image, int mode, int depth)
        : m_image(image), m_mode(mode), m_bytesPerSample(depth / 8)
    {
    }

    // Stores one row of channel c's samples (already unpacked).
    void store(int c, int y, const uchar *samples)
    {
        const int width = m_image->width();
        uchar *row = m_image->scanLine(y);
        if (m_image->format() == QImage::Format_Indexed8 || m_image->format() == QImage::Format_Grayscale8) {
            for (int x = 0; x < width; ++x)
                row[x] = sample(samples, x);
            return;
        }
        if (m_mode == Grayscale && c == 0) {
            for (int x = 0; x < width; ++x) {
                const uchar v = sample(samples, x);
                uchar *p = row + 4 * x;
                p[PixelSlots::red()] = p[PixelSlots::green()] = p[PixelSlots::blue()] = v;
                p[PixelSlots::alpha()] = 0xff;
            }
            return;
        }
        const int colours = colourChannels(m_mode);
        if (c >= colours) {
            for (int x = 0; x < width; ++x)
                row[4 * x + PixelSlots::alpha()] = sample(samples, x);
            return;
        }
        if (m_mode == CMYK && c == 3) {
            // Samples hold 255 for no ink: each colour is scaled by the black channel.
            for (int x = 0; x < width; ++x) {
                const int k = sample(samples, x);
                uchar *p = row + 4 * x;
                for (int slot : {PixelSlots::red(), PixelSlots::green(), PixelSlots::blue()})
                    p[slot] = uchar((p[slot] * k + 127) / 255);
            }
            return;
        }
        const int slot = c == 0 ? PixelSlots::red() : c == 1 ? PixelSlots::green() : PixelSlots::blue();
        for (int x = 0; x < width; ++x) {
            uchar *p = row + 4 * x;
            p[slot] = sample(samples, x);
            if (c == 0)
                p[PixelSlots::alpha()] = 0xff;
        }
    }

private:
    uchar sample(const uchar *samples, int x) const
    {
        if (m_bytesPerSample == 1)
            return samples[x];
        const int v = (samples[2 * x] << 8) | samples[2 * x + 1];
        return uchar((v * 255 + 32767) / 65535);
    }

    QImage *m_image;
    int m_mode;
    int m_bytesPerSample;
};

// Reads the layer count that tells whether the first extra channel is the merged
// transparency (a negative count). Any malformation only means "no".
bool layerCountIsNegative(LMBinaryReader &in, bool large, qint64 sectionEnd)
{
    const qint64 layerInfoLength = large ? qint64(in.u64()) : qint64(in.u32());
    if (!in.ok() || layerInfoLength < 0 || layerInfoLength > sectionEnd - in.pos())
        return false;
    if (layerInfoLength >= 2)
        return qint16(in.u16()) < 0 && in.ok();
    // 16-bit files keep their layers in an additional block after the global mask.
    if (!in.skip(layerInfoLength))
        return false;
    const qint64 maskLength = in.u32();
    if (!in.ok() || maskLength > sectionEnd - in.pos() || !in.skip(maskLength))
        return false;
    while (in.ok() && sectionEnd - in.pos() >= 12) {
        const QByteArray signature = in.bytes(4);
        const QByteArray key = in.bytes(4);
        if (signature != "8BIM" && signature != "8B64")
            return false;
        const bool wide = large && (key == "Lr16" || key == "Lr32" || key == "Layr" || key == "LMsk"
                                    || key == "Mt16" || key == "Mt32" || key == "Mtrn" || key == "Alph"
                                    || key == "FMsk" || key == "lnk2" || key == "FEid" || key == "FXid"
                                    || key == "PxSD");
        const qint64 length = wide ? qint64(in.u64()) : qint64(in.u32());
        if (!in.ok() || length < 0 || length > sectionEnd - in.pos())
            return false;
        if (key == "Lr16" || key == "Lr32" || key == "Layr")
            return length >= 2 && qint16(in.u16()) < 0 && in.ok();
        if (!in.skip(length))
            return false;
    }
    return false;
}

} // namespace

qint64 LMPsdHandler::start() const
{
    if (m_start < 0 && device())
        m_start = device()->pos();
    return m_start;
}

bool LMPsdHandler::canRead(QIODevice *device)
{
    return device && device->peek(4) == "8BPS";
}

bool LMPsdHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("lmpsd");
    return true;
}

bool LMPsdHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat;
}

QVariant LMPsdHandler::option(ImageOption option) const
{
    Layout layout;
    if (!readLayout(&layout, option == ImageFormat))
        return {};
    if (option == Size)
        return QSize(layout.header.width, layout.header.height);
    if (option == ImageFormat) {
        if (layout.header.mode == Indexed)
            return QImage::Format_Indexed8;
        if (layout.mergedAlpha)
            return QImage::Format_ARGB32;
        return layout.header.mode == Grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    }
    return {};
}

QSizeF LMPsdHandler::dotsPerInch() const
{
    Layout layout;
    return readLayout(&layout, false) ? layout.dotsPerInch : QSizeF();
}

bool LMPsdHandler::readHeader(LMBinaryReader &in, Header *h) const
{
    if (in.bytes(4) != "8BPS")
        return false;
    h->version = in.u16();
    in.skip(6);
    h->channels = in.u16();
    h->height = int(qMin<quint32>(in.u32(), 0x7fffffff));
    h->width = int(qMin<quint32>(in.u32(), 0x7fffffff));
    h->depth = in.u16();
    h->mode = in.u16();
    if (!in.ok() || (h->version != 1 && h->version != 2))
        return false;
    const int maxSide = h->version == 1 ? 30000 : 300000;
    const int colours = colourChannels(h->mode);
    return colours > 0 && h->channels >= colours && h->channels <= 56
        && h->width >= 1 && h->height >= 1 && h->width <= maxSide && h->height <= maxSide
        && qint64(h->width) * h->height <= LMImageIO::kMaxPixels
        && (h->depth == 8 || (h->depth == 16 && h->mode != Indexed));
}

bool LMPsdHandler::readLayout(Layout *layout, bool wantImageData) const
{
    if (!device() || start() < 0 || !device()->seek(start()))
        return false;
    LMBinaryReader in(device(), LMBinaryReader::ByteOrder::BigEndian);
    Header &h = layout->header;
    if (!readHeader(in, &h))
        return false;

    // Colour mode data: the palette of an indexed file.
    const qint64 modeLength = in.u32();
    if (!in.ok() || modeLength > in.remaining())
        return false;
    if (h.mode == Indexed) {
        if (modeLength < 768)
            return false;
        const QByteArray table = in.bytes(768);
        for (int i = 0; i < 256 && in.ok(); ++i)
            layout->palette.append(qRgb(uchar(table[i]), uchar(table[256 + i]), uchar(table[512 + i])));
        in.skip(modeLength - 768);
    } else {
        in.skip(modeLength);
    }

    // Image resources: only the resolution is of use here.
    const qint64 resourcesLength = in.u32();
    if (!in.ok() || resourcesLength > in.remaining())
        return false;
    const qint64 resourcesEnd = in.pos() + resourcesLength;
    while (in.ok() && resourcesEnd - in.pos() >= 12) {
        in.skip(4); // signature
        const int id = in.u16();
        const int nameLength = in.u8();
        in.skip(nameLength + ((nameLength + 1) % 2));
        const qint64 size = in.u32();
        if (!in.ok() || size > resourcesEnd - in.pos())
            break;
        const qint64 next = in.pos() + size + (size % 2);
        if (id == kResolutionResource && size >= 16) {
            const double horizontal = in.u32() / 65536.0;
            in.skip(4);
            const double vertical = in.u32() / 65536.0;
            if (in.ok() && horizontal > 0 && vertical > 0)
                layout->dotsPerInch = QSizeF(horizontal, vertical);
        }
        if (next > resourcesEnd)
            break;
        in.seek(next);
    }
    if (!in.ok() || !in.seek(resourcesEnd))
        return false;
    if (!wantImageData)
        return true;

    // Layer and mask information: skipped, apart from the sign of the layer count.
    const bool large = h.version == 2;
    const qint64 layersLength = large ? qint64(in.u64()) : qint64(in.u32());
    if (!in.ok() || layersLength < 0 || layersLength > in.remaining())
        return false;
    const qint64 layersEnd = in.pos() + layersLength;
    if (h.channels > colourChannels(h.mode) && h.mode != Indexed) {
        LMBinaryReader probe(device(), LMBinaryReader::ByteOrder::BigEndian);
        layout->mergedAlpha = layersLength > 0 && layerCountIsNegative(probe, large, layersEnd);
    }
    if (!in.seek(layersEnd))
        return false;
    layout->imageDataOffset = layersEnd;
    return true;
}

bool LMPsdHandler::read(QImage *image)
{
    Layout layout;
    if (!readLayout(&layout, true))
        return false;
    const Header &h = layout.header;
    LMBinaryReader in(device(), LMBinaryReader::ByteOrder::BigEndian);
    if (!in.seek(layout.imageDataOffset))
        return false;
    const int compression = in.u16();
    if (!in.ok() || (compression != Raw && compression != PackBits))
        return false;

    const int needed = colourChannels(h.mode) + (layout.mergedAlpha ? 1 : 0);
    const qint64 rowBytes = qint64(h.width) * (h.depth / 8);
    std::vector<qint64> rowLengths; // packed length of every row of the needed channels
    // The data of every channel the header counts must be there, used or not.
    if (compression == Raw) {
        if (rowBytes * h.height * h.channels > in.remaining())
            return false;
    } else {
        const int countSize = h.version == 2 ? 4 : 2;
        const qint64 rows = qint64(h.channels) * h.height;
        if (rows * countSize > in.remaining())
            return false;
        const QByteArray table = in.bytes(rows * countSize);
        const qint64 minimumRow = 2 * ((rowBytes + 127) / 128);
        qint64 total = 0;
        rowLengths.reserve(size_t(qint64(needed) * h.height));
        for (qint64 r = 0; r < rows && in.ok(); ++r) {
            const uchar *p = reinterpret_cast<const uchar *>(table.constData()) + r * countSize;
            const qint64 length = countSize == 2 ? qint64((p[0] << 8) | p[1])
                                                 : (qint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            if (length < minimumRow)
                return false;
            if (r < qint64(needed) * h.height)
                rowLengths.push_back(length);
            total += length;
        }
        if (!in.ok() || total > in.remaining())
            return false;
    }

    QImage::Format format = QImage::Format_RGB32;
    if (h.mode == Indexed)
        format = QImage::Format_Indexed8;
    else if (layout.mergedAlpha)
        format = QImage::Format_ARGB32;
    else if (h.mode == Grayscale)
        format = QImage::Format_Grayscale8;
    QImage result;
    if (!QImageIOHandler::allocateImage(QSize(h.width, h.height), format, &result))
        return false;
    if (h.mode == Indexed)
        result.setColorTable(layout.palette);

    ChannelWriter writer(&result, h.mode, h.depth);
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (int c = 0; c < needed; ++c) {
        if (compression == Raw) {
            for (int y = 0; y < h.height; ++y) {
                if (!in.read(reinterpret_cast<char *>(row.data()), rowBytes))
                    return false;
                writer.store(c, y, row.data());
            }
            continue;
        }
        qint64 channelBytes = 0;
        for (int y = 0; y < h.height; ++y)
            channelBytes += rowLengths[size_t(qint64(c) * h.height + y)];
        const QByteArray packed = in.bytes(channelBytes);
        if (!in.ok())
            return false;
        const uchar *p = reinterpret_cast<const uchar *>(packed.constData());
        for (int y = 0; y < h.height; ++y) {
            const qint64 length = rowLengths[size_t(qint64(c) * h.height + y)];
            if (!unpackBits(p, length, row.data(), rowBytes))
                return false;
            writer.store(c, y, row.data());
            p += length;
        }
    }
    if (layout.dotsPerInch.isValid()) {
        result.setDotsPerMeterX(qRound(layout.dotsPerInch.width() / 0.0254));
        result.setDotsPerMeterY(qRound(layout.dotsPerInch.height() / 0.0254));
    }
    *image = result;
    return true;
}
