#pragma once

#include <QByteArray>

// The signatures of the formats whose codecs are loaded on first use (LMCodecModule), as
// byte checks of a file's first bytes: telling a format loads nothing.
class LMCodecSignatures
{
public:
    // How many first bytes the checks look at.
    static constexpr int kBytes = 64;

    // A file type box naming an AVIF brand, major or compatible.
    static bool avif(const QByteArray &head);
    // A file type box whose major brand is HEIF's, and that names no AVIF brand.
    static bool heif(const QByteArray &head);
    // A JPEG XL code stream's signature, or the container's signature box.
    static bool jxl(const QByteArray &head);
};
