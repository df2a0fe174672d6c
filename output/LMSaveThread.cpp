#include "LMSaveThread.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>

// Lives as long as the last call posted to the receiver, which may outlive the thread.
struct LMSaveThread::Shared {
    std::mutex lock;
    std::condition_variable changed;
    QList<QVariantList> messages;
    LMBatchSave::Outcome outcome;
    bool givenUp = false;
};

LMSaveThread::LMSaveThread(std::function<void(LMSaveThread &)> work)
    : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread([this, work = std::move(work)] { work(*this); });
}

LMSaveThread::~LMSaveThread()
{
    join();
}

void LMSaveThread::pushMessage(const QVariantList &message)
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->messages.append(message);
}

void LMSaveThread::setOutcome(const LMBatchSave::Outcome &outcome)
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->outcome = outcome;
}

bool LMSaveThread::callAndWait(QObject *receiver, std::function<void()> call)
{
    auto ran = std::make_shared<bool>(false);
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->givenUp)
            return false;
    }
    QMetaObject::invokeMethod(
        receiver,
        [shared = m_shared, ran, call = std::move(call)] {
            {
                const std::lock_guard<std::mutex> guard(shared->lock);
                if (shared->givenUp)
                    return;
            }
            call();
            const std::lock_guard<std::mutex> guard(shared->lock);
            *ran = true;
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_shared->lock);
    m_shared->changed.wait(lock, [&] { return *ran || m_shared->givenUp; });
    return *ran;
}

QList<QVariantList> LMSaveThread::takeMessages()
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return std::exchange(m_shared->messages, {});
}

LMBatchSave::Outcome LMSaveThread::takeOutcome()
{
    const std::lock_guard<std::mutex> guard(m_shared->lock);
    return std::exchange(m_shared->outcome, {});
}

void LMSaveThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LMSaveThread::finishWithoutEventLoop()
{
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->givenUp = true;
        m_shared->changed.notify_all();
    }
    join();
}
