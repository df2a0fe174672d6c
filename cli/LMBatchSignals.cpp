#include "LMBatchSignals.h"

#include "LMPhotoRun.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<LMPhotoRun *> g_run = nullptr;
std::atomic<int> g_signal = 0;
struct sigaction g_previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

void onSignal(int number)
{
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, number))
        ::_exit(128 + number);
    if (LMPhotoRun *run = g_run.load())
        run->cancel();
    static const char note[] = "\nlumora-batch: stopping after the photos in hand\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, note, sizeof note - 1);
}

} // namespace

LMBatchSignals::LMBatchSignals(LMPhotoRun &run)
{
    g_run = &run;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

LMBatchSignals::~LMBatchSignals()
{
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_run = nullptr;
}

int LMBatchSignals::received()
{
    return g_signal.load();
}
