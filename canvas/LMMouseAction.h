#pragma once

#include <QtGlobal>

// What a press on a watermark picked and what the drag that follows does. The values 0
// to 9 also number the ten shapes of a watermark's frame, in the order a press tests
// them: the rotation knob, the eight handles, the body.
enum LMMouseAction : qint32 {
    MouseActionRotate = 0,
    MouseActionTopLeft = 1,
    MouseActionLeft = 2,
    MouseActionBottomLeft = 3,
    MouseActionTop = 4,
    MouseActionTopRight = 5,
    MouseActionRight = 6,
    MouseActionBottomRight = 7,
    MouseActionBottom = 8,
    MouseActionMove = 9,
    MouseActionNone = 10,
};
