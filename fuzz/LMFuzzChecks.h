#pragma once

// What the model's fuzz targets share: a check that stops the run, finiteness of a
// rectangle, and the application object text layout needs.

#include <QGuiApplication>
#include <QRectF>
#include <cmath>
#include <cstdlib>

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height());
}

// One offscreen QGuiApplication for the whole run, named after the target.
inline void startFuzzApplication(const char *targetName)
{
    static int argc = 1;
    static char *argv[] = {const_cast<char *>(targetName), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}
