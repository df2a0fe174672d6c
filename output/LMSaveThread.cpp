#include "LMSaveThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <chrono>

LMSaveThread::LMSaveThread(std::function<void(LMSaveThread &)> work)
    : m_thread([this, work = std::move(work)] {
        work(*this);
        m_finished.store(true);
    })
{
}

LMSaveThread::~LMSaveThread()
{
    join();
}

void LMSaveThread::pushMessage(const QVariantList &message)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_messages.append(message);
}

void LMSaveThread::setOutcome(const LMBatchSave::Outcome &outcome)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_outcome = outcome;
}

QList<QVariantList> LMSaveThread::takeMessages()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_messages, {});
}

LMBatchSave::Outcome LMSaveThread::takeOutcome()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_outcome, {});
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
