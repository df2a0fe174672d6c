#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

// The thread of one save run. Its work posts calls to a receiver on the main thread, some
// of them waiting until they have run. When the receiver goes away during a run, no event
// loop runs those calls any more: finishWithoutEventLoop() drops them, which releases the
// waiting thread, until the work has returned.
class LMSaveThread
{
public:
    explicit LMSaveThread(std::function<void()> work);
    ~LMSaveThread();
    LMSaveThread(const LMSaveThread &) = delete;
    LMSaveThread &operator=(const LMSaveThread &) = delete;

    bool isFinished() const { return m_finished.load(); }
    // Waits for the work to return (its last call to the receiver may still be running).
    void join();
    // Waits for the work on the receiver's thread while no event loop serves it.
    void finishWithoutEventLoop(QObject *receiver);

private:
    std::atomic<bool> m_finished = false;
    std::thread m_thread;
};
