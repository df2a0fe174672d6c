/*
 * Scales waits to the speed of the build, finds the fixtures, keeps the images of failed
 * comparisons, measures how alike two images are and lists named threads. The slowdown is settled
 * at compile time from the sanitizer macros, with the thread sanitizer checked first as the slower
 * one. The functions share nothing else and keep no state between calls.
 */
#include "LMTestSupport.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LM_UNDER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define LM_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(LM_UNDER_ASAN)
// GCC announces its sanitizers with these macros, Clang through __has_feature; the guard prevents
// a second definition where both answer.
#define LM_UNDER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(LM_UNDER_TSAN)
#define LM_UNDER_TSAN 1
#endif

#if defined(LM_UNDER_TSAN)
constexpr int kSlowdown = 10;
#elif defined(LM_UNDER_ASAN)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

} // namespace

namespace LMTestSupport {

int timeout(int timeoutMs)
{
    // The default 5000 ms stays 5000 on a plain build and becomes 20000 or 50000 under the
    // sanitizers.
    return timeoutMs * kSlowdown;
}

QString fixturesDir()
{
    const QByteArray env = qgetenv("LUMORA_FIXTURES");
    return env.isEmpty() ? QStringLiteral(LUMORA_FIXTURES_DIR) : QString::fromLocal8Bit(env);
}

QString saveForInspection(const QString &name, const QImage &actual, const QImage &expected)
{
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("failed-images"));
    QDir().mkpath(dir);
    const QString prefix = dir + QLatin1Char('/') + name;
    actual.save(prefix + QStringLiteral("-actual.png"));
    expected.save(prefix + QStringLiteral("-expected.png"));
    return prefix;
}

double psnr(const QImage &a, const QImage &b)
{
    // 0 dB is the lowest score there is, so a check for a minimum fails; equal sizes also keep the
    // loops inside both images.
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double dr = qRed(p[col]) - qRed(q[col]);
            const double dg = qGreen(p[col]) - qGreen(q[col]);
            const double db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // Averaged over channels, not pixels: every channel off by 1 gives 1.0, about 48.1 dB.
    const double mse = sum / (3.0 * x.width() * x.height());
    if (mse == 0.0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

QStringList lumoraThreads()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (name.startsWith(QLatin1String("LM")))
            names.append(name);
    }
    return names;
}

} // namespace LMTestSupport
