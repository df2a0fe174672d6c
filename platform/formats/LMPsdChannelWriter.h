#pragma once

#include <QImage>

// How a PSD file's merged image turns into pixels, by colour mode.
enum class LMPsdColour { Bitmap, Gray, Indexed, RGB, CMYK, Lab };

// Stores the unpacked rows of a PSD merged image's channels, one channel after the
// other, into a QImage of formatFor(), and converts them to display colours:
// - 1-bit bitmaps: a set bit is black;
// - 16-bit samples are rounded to 8 bits; 32-bit float samples are linear light, turned
//   into sRGB with its transfer curve and clamped (alpha only clamped);
// - CMYK is stored as 255 for no ink: R = C' x K' / 255, and likewise for G and B;
// - Lab (D50) goes through XYZ, Bradford-adapted to D65, to sRGB, clamped.
// The alpha channel, when there is one, is channel colourChannels().
class LMPsdChannelWriter
{
public:
    LMPsdChannelWriter(QImage *image, LMPsdColour colour, int depth, bool alpha);

    static int colourChannels(LMPsdColour colour);
    static QImage::Format formatFor(LMPsdColour colour, bool alpha);

    // One row of channel c's samples, as the file stores them (big-endian).
    void store(int c, int y, const uchar *samples);
    // Finishes colours that need every channel (Lab); call once after the last store.
    void finish();

private:
    uchar sample(const uchar *samples, int x, bool colour) const;
    void storeBitmap(int y, const uchar *bits);
    void storeGray(int c, uchar *row, const uchar *samples);

    QImage *m_image;
    LMPsdColour m_colour;
    int m_depth;
    bool m_alpha;
};
