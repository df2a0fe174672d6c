#include "LMParallelBands.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxThreads = 8;

} // namespace

void LMParallelBands::run(int count, const std::function<void(int)> &task)
{
    if (count <= 0)
        return;
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min({count, hardware, kMaxThreads});
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < count; i = next++)
            task(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
}

int LMParallelBands::bandCount(int items, int preferred, qint64 work)
{
    if (items <= 0 || work < kParallelWork || preferred <= 0)
        return 1;
    return std::clamp((items + preferred - 1) / preferred, 1, kMaxBands);
}
