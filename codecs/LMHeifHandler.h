#pragma once

#include <QImageIOHandler>
#include <QSize>

struct heif_context;
struct heif_image_handle;

// Reads HEIF and HEIC files through libheif: the primary image, upright (the file's rotation,
// mirror and crop applied), in 8-bit or, for deeper files, 16-bit channels, with its
// alpha and its ICC or nclx colour. The header read parses the boxes without decoding.
// With a scaled size set, an embedded thumbnail at least that large is read instead.
class LMHeifHandler : public QImageIOHandler
{
public:
    LMHeifHandler();
    ~LMHeifHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

    // The device's first bytes carry the format's signature (LMCodecSignatures::heif).
    static bool canRead(QIODevice *device);

private:
    bool parse() const;
    heif_image_handle *thumbnailOfAtLeast(const QSize &size) const;
    static QImage decoded(heif_image_handle *handle);

    mutable heif_context *m_context = nullptr;
    mutable heif_image_handle *m_primary = nullptr;
    mutable bool m_parsed = false;
    QSize m_scaledSize;
};
