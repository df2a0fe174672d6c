#include "LMRunThread.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>

// Lives as long as the last call posted to the receiver, which may outlive the thread.
struct LMRunThread::Shared {
    std::mutex lock;
    std::condition_variable changed;
    QList<LMPhotoRunEvent> events;
    bool givenUp = false;
};

LMRunThread::LMRunThread(std::function<void(LMRunThread &)> work)
    : m_shared(std::make_shared<Shared>())
{
    m_thread = std::thread([this, work = std::move(work)] { work(*this); });
}

LMRunThread::~LMRunThread()
{
    join();
}

void LMRunThread::post(QObject *receiver, const LMPhotoRunEvent &event, const Events &handler)
{
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->givenUp)
            return;
        m_shared->events.append(event);
    }
    QMetaObject::invokeMethod(
        receiver,
        [shared = m_shared, handler] {
            QList<LMPhotoRunEvent> events;
            {
                const std::lock_guard<std::mutex> guard(shared->lock);
                if (shared->givenUp)
                    return;
                events = std::exchange(shared->events, {});
            }
            for (const LMPhotoRunEvent &event : events)
                handler(event);
        },
        Qt::QueuedConnection);
}

bool LMRunThread::callAndWait(QObject *receiver, std::function<void()> call)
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

void LMRunThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void LMRunThread::finishWithoutEventLoop()
{
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->givenUp = true;
        m_shared->changed.notify_all();
    }
    join();
}
