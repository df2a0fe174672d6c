#include "LMArchiveClassRegistry.h"

#include <QMutexLocker>

LMArchiveClassRegistry &LMArchiveClassRegistry::instance()
{
    static LMArchiveClassRegistry registry;
    return registry;
}

void LMArchiveClassRegistry::registerClass(const QString &className, Factory factory)
{
    QMutexLocker locker(&m_lock);
    m_factories.insert(className, std::move(factory));
}

LMArchiveClassRegistry::Factory LMArchiveClassRegistry::factory(const QString &className) const
{
    QMutexLocker locker(&m_lock);
    return m_factories.value(className);
}

bool LMArchiveClassRegistry::contains(const QString &className) const
{
    QMutexLocker locker(&m_lock);
    return m_factories.contains(className);
}
