#pragma once

#include <QString>
#include <QStringList>

// The codec floor of a JPEG batch: libjpeg-turbo decoding each photo into 32-bit pixels and
// encoding them again at the save's settings (quality 92, 4:2:0, default DCT), each file's
// data synced to disk before it counts as written. Nothing is drawn, named or copied.
namespace BenchCodecFloor {

// Decodes `photo` and writes it re-encoded at `output`; stops the run on failure.
void reencode(const QString &photo, const QString &output);

// Every photo into folder, `jobs` photos at a time on threads of this process.
void reencodeAll(const QStringList &photos, const QString &folder, int jobs);

} // namespace BenchCodecFloor
