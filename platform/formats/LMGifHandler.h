#pragma once

#include <QImageIOHandler>

// Writes single-frame GIF files: the image is quantised to at most 256 colours with
// dithering (libimagequant) and encoded with cgif. Pixels under half opacity become the
// one transparent colour. It reads nothing: Qt's own reader reads GIF files.
class LMGifHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return false; }
    bool read(QImage *) override { return false; }
    bool write(const QImage &image) override;
};
