#include "LMPsdHandler.h"

#include "LMBinaryReader.h"
#include "LMImageIO.h"
#include "LMPsdChannelWriter.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <cstring>
#include <optional>
#include <vector>

namespace {

enum Mode { Bitmap = 0, Grayscale = 1, Indexed = 2, RGB = 3, CMYK = 4, Multichannel = 7, Duotone = 8, Lab = 9 };
enum Compression { Raw = 0, PackBits = 1 };
constexpr int kResolutionResource = 0x03ED;
constexpr int kIccProfileResource = 0x040F;
constexpr int kTransparentIndexResource = 0x0417;

// The colours a mode's merged image is shown in. Duotone data is its grayscale;
// multichannel plates are shown as CMYK (four or more), as CMY stored like RGB (three)
// or as gray (one or two). 0 when the mode is unknown.
std::optional<LMPsdColour> colourOf(int mode, int channels)
{
    switch (mode) {
    case Bitmap:
        return LMPsdColour::Bitmap;
    case Grayscale:
    case Duotone:
        return LMPsdColour::Gray;
    case Indexed:
        return LMPsdColour::Indexed;
    case RGB:
        return LMPsdColour::RGB;
    case CMYK:
        return LMPsdColour::CMYK;
    case Lab:
        return LMPsdColour::Lab;
    case Multichannel:
        return channels >= 4 ? LMPsdColour::CMYK : channels == 3 ? LMPsdColour::RGB : LMPsdColour::Gray;
    default:
        return std::nullopt;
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

// Whether the file says that the first extra channel is the merged image's transparency:
// a negative layer count (in the layer info, or in the Layr, Lr16 or Lr32 block that
// 16- and 32-bit files keep after the global mask) or a merged-transparency block (Mtrn,
// Mt16, Mt32). Any malformation only means "no".
bool mergedTransparency(LMBinaryReader &in, bool large, qint64 sectionEnd)
{
    const qint64 layerInfoLength = large ? qint64(in.u64()) : qint64(in.u32());
    if (!in.ok() || layerInfoLength < 0 || layerInfoLength > sectionEnd - in.pos())
        return false;
    const qint64 layerInfoEnd = in.pos() + layerInfoLength;
    if (layerInfoLength >= 2 && qint16(in.u16()) < 0 && in.ok())
        return true;
    if (!in.seek(layerInfoEnd))
        return false;
    const qint64 maskLength = in.u32();
    if (!in.ok() || maskLength > sectionEnd - in.pos() || !in.skip(maskLength))
        return false;
    while (in.ok() && sectionEnd - in.pos() >= 12) {
        QByteArray signature = in.bytes(4);
        // Blocks are padded to 2 or 4 bytes by some writers, not counted in their length.
        for (int pad = 0; pad < 3 && signature != "8BIM" && signature != "8B64" && in.ok(); ++pad)
            signature = signature.mid(1) + in.bytes(1);
        const QByteArray key = in.bytes(4);
        if (signature != "8BIM" && signature != "8B64")
            return false;
        if (key == "Mtrn" || key == "Mt16" || key == "Mt32")
            return in.ok();
        const bool wide = large && (key == "Lr16" || key == "Lr32" || key == "Layr" || key == "LMsk"
                                    || key == "Alph" || key == "FMsk" || key == "lnk2" || key == "FEid"
                                    || key == "FXid" || key == "PxSD");
        const qint64 length = wide ? qint64(in.u64()) : qint64(in.u32());
        if (!in.ok() || length < 0 || length > sectionEnd - in.pos())
            return false;
        const qint64 next = in.pos() + length;
        if ((key == "Lr16" || key == "Lr32" || key == "Layr") && length >= 2 && qint16(in.u16()) < 0 && in.ok())
            return true;
        if (!in.seek(next))
            return false;
    }
    return false;
}

} // namespace

// Colours of RGB and indexed files that carry their own profile are converted to sRGB.
// 32-bit files are linear light, already turned into sRGB; Lab and CMYK are converted
// without a profile.
void LMPsdHandler::applyProfile(QImage *image, const Layout &layout)
{
    const Header &h = layout.header;
    if (layout.iccProfile.isEmpty() || h.depth == 32 || (h.colour != LMPsdColour::RGB && h.colour != LMPsdColour::Indexed)
        || h.mode == Multichannel)
        return;
    const QColorSpace space = QColorSpace::fromIccProfile(layout.iccProfile);
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return;
    image->setColorSpace(space);
    image->convertToColorSpace(QColorSpace::SRgb);
}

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
    if (option == ImageFormat)
        return LMPsdChannelWriter::formatFor(layout.header.colour, layout.mergedAlpha);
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
    const std::optional<LMPsdColour> colour = colourOf(h->mode, h->channels);
    if (!colour)
        return false;
    h->colour = *colour;
    // Bitmaps have 1 bit, indexed files 8; 32-bit float is for grayscale and RGB only.
    const bool depth = h->mode == Bitmap ? h->depth == 1
        : h->mode == Indexed             ? h->depth == 8
        : h->depth == 8 || h->depth == 16 || (h->depth == 32 && (h->mode == Grayscale || h->mode == RGB));
    return depth && h->channels >= LMPsdChannelWriter::colourChannels(h->colour)
        && h->width >= 1 && h->height >= 1 && h->width <= maxSide && h->height <= maxSide
        && qint64(h->width) * h->height <= LMImageIO::kMaxPixels;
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

    // Image resources: the resolution, the transparent index and the colour profile.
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
        } else if (id == kTransparentIndexResource && size >= 2 && wantImageData) {
            layout->transparentIndex = in.u16();
        } else if (id == kIccProfileResource && size > 0 && wantImageData) {
            layout->iccProfile = in.bytes(size);
        }
        if (next > resourcesEnd)
            break;
        in.seek(next);
    }
    if (!in.ok() || !in.seek(resourcesEnd))
        return false;
    if (!wantImageData)
        return true;

    // Layer and mask information: skipped, apart from what tells of merged transparency.
    const bool large = h.version == 2;
    const qint64 layersLength = large ? qint64(in.u64()) : qint64(in.u32());
    if (!in.ok() || layersLength < 0 || layersLength > in.remaining())
        return false;
    const qint64 layersEnd = in.pos() + layersLength;
    const bool canHaveAlpha = h.colour != LMPsdColour::Indexed && h.colour != LMPsdColour::Bitmap && h.mode != Multichannel;
    if (canHaveAlpha && h.channels > LMPsdChannelWriter::colourChannels(h.colour)) {
        LMBinaryReader probe(device(), LMBinaryReader::ByteOrder::BigEndian);
        layout->mergedAlpha = layersLength > 0 && mergedTransparency(probe, large, layersEnd);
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

    const int needed = LMPsdChannelWriter::colourChannels(h.colour) + (layout.mergedAlpha ? 1 : 0);
    const qint64 rowBytes = h.depth == 1 ? (qint64(h.width) + 7) / 8 : qint64(h.width) * (h.depth / 8);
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

    QImage result;
    if (!QImageIOHandler::allocateImage(QSize(h.width, h.height), LMPsdChannelWriter::formatFor(h.colour, layout.mergedAlpha), &result))
        return false;
    if (h.colour == LMPsdColour::Indexed) {
        if (layout.transparentIndex >= 0 && layout.transparentIndex < layout.palette.size())
            layout.palette[layout.transparentIndex] = qRgba(0, 0, 0, 0);
        result.setColorTable(layout.palette);
    }

    LMPsdChannelWriter writer(&result, h.colour, h.depth, layout.mergedAlpha);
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
    writer.finish();
    applyProfile(&result, layout);
    if (layout.dotsPerInch.isValid()) {
        result.setDotsPerMeterX(qRound(layout.dotsPerInch.width() / 0.0254));
        result.setDotsPerMeterY(qRound(layout.dotsPerInch.height() / 0.0254));
    }
    *image = result;
    return true;
}
