#pragma once

#include <QImageIOPlugin>

// Our image formats as one static Qt plugin: "lmpsd", "lmtga", "lmtiff", "lmheif", "lmjxl" and
// "lmraw" read, "lmwebp" and "lmavif" read and write, "lmgif" writes.
// Their keys differ from Qt's own plugins' so Qt never prefers its handler over ours;
// LMImageIO names them explicitly by file type. The readers of "lmheif", "lmavif", "lmjxl"
// and "lmraw" come from the codecs module (LMCodecModule), loaded by the first of them made.
class LMImageFormatsPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "lmformats.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
