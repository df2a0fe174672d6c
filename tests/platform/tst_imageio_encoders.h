#pragma once

// The formats' own command-line encoders and decoders, run by the tests that compare our
// readers with them, and a camera raw file (DNG) written through libtiff.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QFile>
#include <cmath>
#include <tiffio.h>
#include <vector>

namespace LMImageTools {

// Runs a tool to completion; true when it exits with 0.
inline bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(60'000)) {
        qWarning("%s did not finish", qPrintable(program));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s failed (%d)", qPrintable(program), qPrintable(arguments.join(' ')), process.exitCode());
        return false;
    }
    return true;
}

// An 8-bit RGB preview as the first directory of a DNG, uncompressed or JPEG-compressed,
// the raw image following in a sub-directory.
inline bool writeDngPreview(TIFF *tiff, const QImage &preview, bool jpeg)
{
    const QImage rgb = preview.convertToFormat(QImage::Format_RGB888);
    uint64_t subIfd = 0;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(rgb.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, jpeg ? COMPRESSION_JPEG : COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    if (jpeg) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0); // a whole JPEG in the strip, as cameras write it
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rgb.height()));
    TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &subIfd);
    for (int y = 0; y < rgb.height(); ++y) {
        if (TIFFWriteScanline(tiff, const_cast<uchar *>(rgb.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff);
}

// A DNG of image's pixels as a camera with an RGGB Bayer filter and linear sRGB primaries
// records them: 16-bit mosaic samples of 12 bits, a neutral as shot that the camera's
// white balance undoes, and an EXIF orientation; with a preview when one is given.
inline bool writeDng(const QString &path, const QImage &image, int orientation, const QImage &preview = {},
                     bool jpegPreview = false)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    if (!preview.isNull() && !writeDngPreview(tiff, preview, jpegPreview)) {
        TIFFClose(tiff);
        return false;
    }
    const int width = image.width();
    const int height = image.height();
    // The camera's response per channel: the neutral as shot (green 1).
    const float neutral[3] = {0.5f, 1.0f, 0.8f};
    const uint8_t version[4] = {1, 4, 0, 0};
    const uint16_t patternDim[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2};
    // XYZ (D65) to linear sRGB: the camera sees sRGB's primaries.
    const float colourMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f};
    const uint32_t whiteLevel = 4095;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(tiff, TIFFTAG_MAKE, "Lumora");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera");
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, version);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Lumora Test Camera");
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, patternDim);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, colourMatrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21); // D65
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &whiteLevel);
    std::vector<uint16_t> row(static_cast<size_t>(width));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int channel = pattern[(y % 2) * 2 + x % 2];
            const int value = channel == 0 ? qRed(pixels[x]) : channel == 1 ? qGreen(pixels[x]) : qBlue(pixels[x]);
            // sRGB-encoded to linear, then scaled by the camera's response.
            const double v = value / 255.0;
            const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            row[size_t(x)] = uint16_t(qRound(linear * neutral[channel] * whiteLevel));
        }
        ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

} // namespace LMImageTools
