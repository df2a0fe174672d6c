#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <memory>

struct avifDecoder;

// Reads AVIF files through libavif: the primary image (an image sequence's first frame) of
// 8, 10 or 12 bits into 8- or 16-bit channels, with its alpha and its ICC or nclx colour.
// The header read parses the boxes only, reading just the bytes they take from the
// device. The rotation and mirror are reported as the image transformation. Writes, as the
// "lmavif" writer, what LMAvifEncoder writes at its default settings.
class LMAvifHandler : public QImageIOHandler
{
public:
    LMAvifHandler();
    ~LMAvifHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // The device's first bytes carry the format's signature (LMCodecSignatures::avif).
    static bool canRead(QIODevice *device);

private:
    struct DeviceIO;
    bool parse() const;

    mutable std::unique_ptr<DeviceIO> m_io;
    mutable avifDecoder *m_decoder = nullptr;
    mutable bool m_parsed = false;
    mutable bool m_valid = false;
};
