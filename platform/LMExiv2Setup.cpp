#include "LMExiv2Setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>

void lmSetUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // HEIF, AVIF, JPEG XL and CR3 photos keep their metadata in ISO media boxes, which
        // exiv2 reads only once asked to.
        Exiv2::enableBMFF(true);
    });
}
