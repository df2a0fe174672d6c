#pragma once

#include <QImageIOHandler>
#include <QSize>

// Reads WebP files through libwebp: lossy and lossless, with alpha, with the ICC profile the
// file carries; of an animation, its first frame on the canvas. The header read looks at
// the first chunks only. Writes, as the "lmwebp" writer, what LMWebpWriter writes.
class LMWebpHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // A file's first bytes are RIFF's with the WEBP form type.
    static bool hasSignature(const QByteArray &head);
    static bool canRead(QIODevice *device);

private:
    struct Header {
        QSize size;
        bool alpha = false;
        bool animated = false;
    };
    bool readHeader(Header *header) const;
};
