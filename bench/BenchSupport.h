#pragma once

#include <QString>
#include <functional>
#include <vector>

// Timing helpers shared by the benchmarks.
namespace BenchSupport {

// Wall-clock milliseconds of one call.
double timeMs(const std::function<void()> &work);

// Median of the values.
double median(std::vector<double> values);

// Runs the candidates round-robin `rounds` times and returns each one's median time.
std::vector<double> roundRobinMedians(const std::vector<std::function<void()>> &candidates, int rounds);

// Peak resident set size of this process so far, in bytes (VmHWM), and a way to reset it.
long long peakRssBytes();
void resetPeakRss();
long long currentRssBytes();

// Writes a synthetic photo-like JPEG of the given size (smooth gradients plus detail).
QString writeSyntheticPhoto(const QString &folder, const QString &name, int width, int height);

} // namespace BenchSupport
