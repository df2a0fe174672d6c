#pragma once

#include <QtGlobal>
#include <atomic>

// Numbers for the gestures whose steps merge into one undo command (a drag, a slider
// being moved): every call gives a number never given before in this run, never 0.
class LMGestureNumber
{
public:
    static quint64 next()
    {
        static std::atomic<quint64> last{0};
        return ++last;
    }
};
