#pragma once

#include "LMBatchSave.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// The thread of one save run and what it hands to the main thread. Messages and the
// outcome pass under a lock of our own, so the race detector sees every hand-over (Qt's
// event queue locks itself where the detector cannot look); the calls that tell the main
// thread to take them carry no data of ours.
//
// The work posts calls to a receiver on the main thread, some of them waiting until they
// have run. When the receiver goes away during a run, no event loop runs those calls any
// more: finishWithoutEventLoop() drops them, which releases the waiting thread, until the
// work has returned.
class LMSaveThread
{
public:
    explicit LMSaveThread(std::function<void(LMSaveThread &)> work);
    ~LMSaveThread();
    LMSaveThread(const LMSaveThread &) = delete;
    LMSaveThread &operator=(const LMSaveThread &) = delete;

    // On the save thread.
    void pushMessage(const QVariantList &message);
    void setOutcome(const LMBatchSave::Outcome &outcome);
    // On the main thread.
    QList<QVariantList> takeMessages();
    LMBatchSave::Outcome takeOutcome();

    bool isFinished() const { return m_finished.load(); }
    // Waits for the work to return (its last call to the receiver may still be running).
    void join();
    // Waits for the work on the receiver's thread while no event loop serves it.
    void finishWithoutEventLoop(QObject *receiver);

private:
    std::mutex m_lock;
    QList<QVariantList> m_messages;
    LMBatchSave::Outcome m_outcome;
    std::atomic<bool> m_finished = false;
    std::thread m_thread;
};
