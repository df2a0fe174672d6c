#pragma once

#include <QObject>
#include <QStringList>

// One running Lumora per desktop session, by the freedesktop convention: the first start owns
// the application's name on the session bus and serves org.freedesktop.Application there; a
// later start hands its photos to it (Open) or asks it to come forward (Activate) and exits.
// Without a session bus every start runs on its own.
class LMSingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { Primary, Secondary, Alone };

    // applicationId: reverse-DNS, for example "com.tessivo.Lumora".
    explicit LMSingleInstance(const QString &applicationId, QObject *parent = nullptr);
    ~LMSingleInstance() override;

    // Takes the name on the session bus: Primary when it is ours (requests then arrive as
    // signals), Secondary when another instance holds it, Alone without a bus.
    Role claim();
    Role role() const { return m_role; }

    // Secondary only: gives the paths to the running instance (nothing to give asks it to come
    // forward). False when it does not answer in time, so this start should run on its own.
    bool handOver(const QStringList &paths) const;

    // The local files among the URIs of an Open request; other schemes are ignored.
    static QStringList localPathsOf(const QStringList &uris);

signals:
    void openRequested(const QStringList &paths);
    void activateRequested();

private:
    QString objectPath() const;

    QString m_applicationId;
    Role m_role = Role::Alone;
};
