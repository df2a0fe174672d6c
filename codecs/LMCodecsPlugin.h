#pragma once

#include "LMCodecInterface.h"

#include <QObject>

// The codecs module's root object: its readers and the AVIF encoding for the core.
class LMCodecsPlugin : public QObject, public LMCodecInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LMCodecInterface_iid FILE "lmcodecs.json")
    Q_INTERFACES(LMCodecInterface)

public:
    void setJpegDecoder(JpegDecoder decoder) override;
    QImageIOHandler *createReader(const QByteArray &format) const override;
    bool writeAvif(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                   const LMAvifWriter::Settings &settings) const override;
};
