#include "LMSingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUrl>
#include <QVariantMap>

namespace {

constexpr int kHandOverTimeoutMs = 5000;
const char kApplicationInterface[] = "org.freedesktop.Application";

} // namespace

// Serves org.freedesktop.Application for the owning LMSingleInstance.
class LMApplicationAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit LMApplicationAdaptor(LMSingleInstance *instance)
        : QDBusAbstractAdaptor(instance)
        , m_instance(instance)
    {
    }

public slots:
    void Activate(const QVariantMap &)
    {
        emit m_instance->activateRequested();
    }
    void Open(const QStringList &uris, const QVariantMap &)
    {
        const QStringList paths = LMSingleInstance::localPathsOf(uris);
        emit m_instance->activateRequested();
        if (!paths.isEmpty())
            emit m_instance->openRequested(paths);
    }
    void ActivateAction(const QString &, const QVariantList &, const QVariantMap &)
    {
        emit m_instance->activateRequested();
    }

private:
    LMSingleInstance *m_instance;
};

LMSingleInstance::LMSingleInstance(const QString &applicationId, QObject *parent)
    : QObject(parent)
    , m_applicationId(applicationId)
{
}

LMSingleInstance::~LMSingleInstance()
{
    if (m_role != Role::Primary)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath());
    bus.unregisterService(m_applicationId);
}

QString LMSingleInstance::objectPath() const
{
    return QLatin1Char('/') + QString(m_applicationId).replace(QLatin1Char('.'), QLatin1Char('/'));
}

LMSingleInstance::Role LMSingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return m_role = Role::Alone;
    new LMApplicationAdaptor(this);
    if (!bus.registerObject(objectPath(), this))
        return m_role = Role::Alone;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        m_applicationId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return m_role = Role::Primary;
    bus.unregisterObject(objectPath());
    return m_role = reply.isValid() ? Role::Secondary : Role::Alone;
}

bool LMSingleInstance::handOver(const QStringList &paths) const
{
    if (m_role != Role::Secondary)
        return false;
    QDBusMessage call;
    if (paths.isEmpty()) {
        call = QDBusMessage::createMethodCall(m_applicationId, objectPath(), kApplicationInterface,
                                              QStringLiteral("Activate"));
        call << QVariantMap();
    } else {
        QStringList uris;
        for (const QString &path : paths)
            uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(m_applicationId, objectPath(), kApplicationInterface,
                                              QStringLiteral("Open"));
        call << uris << QVariantMap();
    }
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kHandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QStringList LMSingleInstance::localPathsOf(const QStringList &uris)
{
    QStringList paths;
    for (const QString &uri : uris) {
        const QUrl url(uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

#include "LMSingleInstance.moc"
