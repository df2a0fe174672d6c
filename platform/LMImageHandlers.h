#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <memory>

class QIODevice;

// Qt's image plugins, each found once for the process. For every reader it makes,
// QImageReader searches all plugins' metadata under one process-wide lock: that costs
// more than reading a JPEG header and lets only one thread at a time get a handler.
// Headers read through here skip the search.
class LMImageHandlers
{
public:
    // A handler reading `format` from device, made by the plugin that declares the format;
    // null when no plugin does (Qt's built-in PNG and BMP readers among them) or the plugin
    // cannot read the device.
    static std::unique_ptr<QImageIOHandler> create(QIODevice *device, const QByteArray &format);
};
