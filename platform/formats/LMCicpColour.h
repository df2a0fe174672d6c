#pragma once

#include <QColorSpace>
#include <QImageIOHandler>

// Colour and orientation as the ISO media formats (HEIF, AVIF) describe them: coding-
// independent code points (ITU-T H.273) for the colour, item properties for the orientation.
class LMCicpColour
{
public:
    // The colour space of H.273 colour primaries and transfer characteristics; sRGB for
    // unspecified codes (2) and an invalid space for pairs Qt has no space for.
    static QColorSpace colourSpace(int primaries, int transfer);

    // The transformation that turns a stored image upright, where the file rotates it
    // counter-clockwise by quarterTurns quarters and then mirrors it (mirror: -1 none,
    // 0 top and bottom exchanged, 1 left and right exchanged).
    static QImageIOHandler::Transformations transformation(int quarterTurns, int mirror);
};
