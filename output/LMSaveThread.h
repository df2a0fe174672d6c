#pragma once

#include "LMBatchSave.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <thread>

// The thread of one save run and what it hands to the main thread. Messages and the
// outcome pass under a lock of our own, so the race detector sees every hand-over (Qt's
// event queue locks itself where the detector cannot look); the calls that tell the main
// thread to take them carry no data of ours.
//
// The work runs calls on a receiver's thread, some of them waiting until they have run.
// When the receiver's thread stops serving events during a run, finishWithoutEventLoop()
// lets every such wait return at once and joins the thread.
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
    // Runs call on the receiver's thread and waits until it has run there, or until the run
    // was given up; false when call did not run.
    bool callAndWait(QObject *receiver, std::function<void()> call);
    // On the main thread.
    QList<QVariantList> takeMessages();
    LMBatchSave::Outcome takeOutcome();

    // Waits for the work to return (its last call to the receiver may still be running).
    void join();
    // On the receiver's thread, when no event loop will serve the work any more: calls it
    // posted and has yet to post do not run, and the work is waited for.
    void finishWithoutEventLoop();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
