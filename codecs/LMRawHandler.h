#pragma once

#include "LMCodecInterface.h"

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>
#include <QString>
#include <memory>

class LibRaw;

// Reads camera raw files through libraw: demosaiced at full size with the camera's white
// balance into 8-bit sRGB, turned upright. The header read parses the file's metadata
// without unpacking the sensor data. With a scaled size set, the embedded preview is read
// instead when it is at least that large and of the image's proportions (a JPEG preview
// only once a JPEG decoder is set).
class LMRawHandler : public QImageIOHandler
{
public:
    LMRawHandler();
    ~LMRawHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

    // The decoder of JPEG previews, for every handler.
    static void setJpegDecoder(LMCodecInterface::JpegDecoder decoder);
    // Whether libraw recognises the file's format (the device is read through).
    static bool canRead(QIODevice *device);

private:
    bool open() const;
    std::unique_ptr<LibRaw> opened() const; // a new instance on the file; null if it fails
    QImage preview() const;
    QImage developed() const;

    mutable QString m_fileName;
    mutable QByteArray m_bytes; // the file, for devices that are not files
    mutable bool m_opened = false;
    mutable bool m_valid = false;
    mutable QSize m_size; // upright
    mutable int m_flip = 0; // libraw's orientation code
    QSize m_scaledSize;
};
