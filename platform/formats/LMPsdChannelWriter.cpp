#include "LMPsdChannelWriter.h"

#include <QSysInfo>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Where each channel goes in a 32-bit pixel, as byte offsets.
struct PixelSlots {
    static constexpr bool kLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    static int red() { return kLittle ? 2 : 1; }
    static int green() { return kLittle ? 1 : 2; }
    static int blue() { return kLittle ? 0 : 3; }
    static int alpha() { return kLittle ? 3 : 0; }
    static int colour(int c) { return c == 0 ? red() : c == 1 ? green() : blue(); }
};

double srgbEncode(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The sRGB curve on linear light quantised to `Steps` levels, as 8-bit values.
template<int Steps>
const std::array<uchar, Steps> &encodeTable()
{
    static const std::array<uchar, Steps> table = [] {
        std::array<uchar, Steps> t{};
        for (int i = 0; i < Steps; ++i)
            t[size_t(i)] = uchar(std::lround(255 * srgbEncode(double(i) / (Steps - 1))));
        return t;
    }();
    return table;
}

uchar linearToDisplay(double linear)
{
    const auto &table = encodeTable<65536>();
    return table[size_t(std::lround(std::clamp(linear, 0.0, 1.0) * 65535))];
}

// CIE Lab (D50) to 8-bit sRGB.
QRgb labToRgb(double L, double a, double b, int alpha)
{
    const double fy = (L + 16) / 116;
    const double fx = fy + a / 500;
    const double fz = fy - b / 200;
    const auto inverse = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double X = 0.9642 * inverse(fx);
    const double Y = inverse(fy);
    const double Z = 0.8249 * inverse(fz);
    // XYZ (D50) to linear sRGB, with the Bradford adaptation to D65 folded in.
    const double r = 3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z;
    const double g = -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z;
    const double bl = 0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z;
    const auto &table = encodeTable<4096>();
    const auto encode = [&table](double v) { return table[size_t(std::lround(std::clamp(v, 0.0, 1.0) * 4095))]; };
    return qRgba(encode(r), encode(g), encode(bl), alpha);
}

} // namespace

LMPsdChannelWriter::LMPsdChannelWriter(QImage *image, LMPsdColour colour, int depth, bool alpha)
    : m_image(image), m_colour(colour), m_depth(depth), m_alpha(alpha)
{
}

int LMPsdChannelWriter::colourChannels(LMPsdColour colour)
{
    switch (colour) {
    case LMPsdColour::RGB:
    case LMPsdColour::Lab:
        return 3;
    case LMPsdColour::CMYK:
        return 4;
    default:
        return 1;
    }
}

QImage::Format LMPsdChannelWriter::formatFor(LMPsdColour colour, bool alpha)
{
    if (colour == LMPsdColour::Indexed)
        return QImage::Format_Indexed8;
    if (alpha)
        return QImage::Format_ARGB32;
    return colour == LMPsdColour::Gray || colour == LMPsdColour::Bitmap ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
}

uchar LMPsdChannelWriter::sample(const uchar *samples, int x, bool colour) const
{
    if (m_depth == 8)
        return samples[x];
    if (m_depth == 16) {
        const int v = (samples[2 * x] << 8) | samples[2 * x + 1];
        return uchar((v * 255 + 32767) / 65535);
    }
    const uchar *p = samples + 4 * x;
    const quint32 bits = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    float value;
    std::memcpy(&value, &bits, 4);
    if (std::isnan(value))
        return 0;
    return colour ? linearToDisplay(value) : uchar(std::lround(std::clamp(double(value), 0.0, 1.0) * 255));
}

void LMPsdChannelWriter::storeBitmap(int y, const uchar *bits)
{
    uchar *row = m_image->scanLine(y);
    for (int x = 0; x < m_image->width(); ++x)
        row[x] = (bits[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
}

void LMPsdChannelWriter::storeGray(int c, uchar *row, const uchar *samples)
{
    const int width = m_image->width();
    if (m_image->format() == QImage::Format_Grayscale8) {
        for (int x = 0; x < width; ++x)
            row[x] = sample(samples, x, true);
        return;
    }
    for (int x = 0; x < width; ++x) {
        uchar *p = row + 4 * x;
        if (c == 0) {
            p[PixelSlots::red()] = p[PixelSlots::green()] = p[PixelSlots::blue()] = sample(samples, x, true);
            p[PixelSlots::alpha()] = 0xff;
        } else {
            p[PixelSlots::alpha()] = sample(samples, x, false);
        }
    }
}

void LMPsdChannelWriter::store(int c, int y, const uchar *samples)
{
    const int width = m_image->width();
    uchar *row = m_image->scanLine(y);
    if (m_colour == LMPsdColour::Bitmap)
        return storeBitmap(y, samples);
    if (m_colour == LMPsdColour::Indexed) {
        std::memcpy(row, samples, size_t(width));
        return;
    }
    if (m_colour == LMPsdColour::Gray)
        return storeGray(c, row, samples);
    const int colours = colourChannels(m_colour);
    if (c >= colours) {
        for (int x = 0; x < width; ++x)
            row[4 * x + PixelSlots::alpha()] = sample(samples, x, false);
        return;
    }
    if (m_colour == LMPsdColour::CMYK && c == 3) {
        for (int x = 0; x < width; ++x) {
            const int k = sample(samples, x, true);
            uchar *p = row + 4 * x;
            for (int slot : {PixelSlots::red(), PixelSlots::green(), PixelSlots::blue()})
                p[slot] = uchar((p[slot] * k + 127) / 255);
        }
        return;
    }
    const int slot = PixelSlots::colour(c);
    // Lab's a and b are centred on 128 (8 bits) or 32768 (16 bits): keep that centre.
    const bool centred = m_colour == LMPsdColour::Lab && c > 0 && m_depth == 16;
    for (int x = 0; x < width; ++x) {
        uchar *p = row + 4 * x;
        p[slot] = centred ? uchar(qMin(255, (((samples[2 * x] << 8) | samples[2 * x + 1]) + 128) >> 8))
                          : sample(samples, x, true);
        if (c == 0)
            p[PixelSlots::alpha()] = 0xff;
    }
}

void LMPsdChannelWriter::finish()
{
    if (m_colour != LMPsdColour::Lab)
        return;
    for (int y = 0; y < m_image->height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(m_image->scanLine(y));
        for (int x = 0; x < m_image->width(); ++x) {
            const QRgb v = row[x];
            row[x] = labToRgb(qRed(v) * 100.0 / 255, qGreen(v) - 128.0, qBlue(v) - 128.0, m_alpha ? qAlpha(v) : 255);
        }
    }
}
