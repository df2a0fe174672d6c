#include "LMSaveThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

LMSaveThread::LMSaveThread(std::function<void()> work)
    : m_thread([this, work = std::move(work)] {
        work();
        m_finished.store(true);
    })
{
}

LMSaveThread::~LMSaveThread()
{
    join();
}

void LMSaveThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LMSaveThread::finishWithoutEventLoop(QObject *receiver)
{
    while (!m_finished.load()) {
        // A dropped call releases a thread that waits for it.
        QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    join();
}
