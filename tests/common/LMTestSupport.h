#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTest>

// Small helpers shared by the test folders.
namespace LMTestSupport {

// Folder of the checked-in fixtures (tests/fixtures).
QString fixturesDir();

// Saves actual and expected images next to the test's working folder when a pixel
// comparison fails, and returns the path prefix used, for the failure message.
QString saveForInspection(const QString &name, const QImage &actual, const QImage &expected);

// How long to wait for something that must come: timeoutMs milliseconds on a plain
// build, several times more under the sanitizers, which run the code far slower.
int timeout(int timeoutMs = 5000);

// Peak signal-to-noise ratio of two images of equal size over their RGB channels, in dB.
double psnr(const QImage &a, const QImage &b);

// The names of this process's running threads that are Lumora's own: their names
// start with "LM" (a pool's threads take the pool's object name).
QStringList lumoraThreads();

} // namespace LMTestSupport

// QTRY_VERIFY and QTRY_COMPARE with LMTestSupport::timeout().
#define LM_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, LMTestSupport::timeout())
#define LM_TRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, LMTestSupport::timeout())
