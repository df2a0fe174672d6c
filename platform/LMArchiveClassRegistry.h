#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>
#include <memory>

class LMCoding;
class LMKeyedUnarchiver;

// Maps archived class names to the factories that decode them. A factory runs the
// class's initWithCoder on the unarchiver, which is positioned on the object's keys.
// Classes register themselves from their own source file with LM_REGISTER_ARCHIVE_CLASS.
class LMArchiveClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<LMCoding>(LMKeyedUnarchiver &)>;

    static LMArchiveClassRegistry &instance();

    // A later registration under the same name replaces the earlier one.
    void registerClass(const QString &className, Factory factory);
    // Empty when the name is unknown.
    Factory factory(const QString &className) const;
    bool contains(const QString &className) const;

private:
    LMArchiveClassRegistry() = default;

    mutable QMutex m_lock;
    QHash<QString, Factory> m_factories;
};

// Registers Class under its kArchiveClassName; Class offers
// static initWithCoder(LMKeyedUnarchiver &) returning a shared pointer.
#define LM_REGISTER_ARCHIVE_CLASS(Class)                                                 \
    [[maybe_unused]] static const bool lmArchiveRegistered_##Class = [] {                                 \
        LMArchiveClassRegistry::instance().registerClass(                                \
            QString(Class::kArchiveClassName),                                           \
            [](LMKeyedUnarchiver &coder) -> std::shared_ptr<LMCoding> {                  \
                return Class::initWithCoder(coder);                                      \
            });                                                                          \
        return true;                                                                     \
    }()
