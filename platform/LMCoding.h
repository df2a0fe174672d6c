#pragma once

#include <QString>

class LMKeyedArchiver;

// An object that can be written to a keyed archive. The archive records the class name
// next to the keys, and decoding looks that name up in LMArchiveClassRegistry to make
// the object again.
class LMCoding
{
public:
    virtual ~LMCoding() = default;
    virtual QString archiveClassName() const = 0;
    virtual void encodeWithCoder(LMKeyedArchiver &coder) const = 0;
};
