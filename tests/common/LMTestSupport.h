#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Small helpers shared by the test folders.
namespace LMTestSupport {

// Folder of the checked-in fixtures (tests/fixtures).
QString fixturesDir();

// Saves actual and expected images next to the test's working folder when a pixel
// comparison fails, and returns the path prefix used, for the failure message.
QString saveForInspection(const QString &name, const QImage &actual, const QImage &expected);

// Peak signal-to-noise ratio of two images of equal size over their RGB channels, in dB.
double psnr(const QImage &a, const QImage &b);

// The names of this process's running threads that are Lumora's own: their names
// start with "LM" (a pool's threads take the pool's object name).
QStringList lumoraThreads();

} // namespace LMTestSupport
