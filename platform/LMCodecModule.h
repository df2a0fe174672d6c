#pragma once

#include <QString>

class LMCodecInterface;

// The codecs of HEIF, AVIF, JPEG XL and camera raw photos live in a module of their own,
// loaded by the first photo that needs one: a process that reads only JPEGs never maps
// their libraries. An installed program finds the module at its install place relative to
// the executable; a program inside the build tree finds the one built there. Nothing else
// is ever loaded from a build folder.
class LMCodecModule
{
public:
    // The module's codecs, loaded by the first call from any thread; null, with one
    // warning, when the module cannot be found or loaded (its formats then read as
    // damaged files do).
    static LMCodecInterface *codecs();

    // Where the module is for a program in folder applicationDir.
    static QString location(const QString &applicationDir);
    // The codecs of the module file at path; null when it is not a module of this build
    // (error says why).
    static LMCodecInterface *load(const QString &path, QString *error);
};
