#include "TSShareTokenStore.h"

#include "TSShareLog.h"

#include <qt6keychain/keychain.h>

const QString TSShareTokenStore::kServiceName = QStringLiteral("Lumora Sharing");

namespace {

TSShareTokenStore::Outcome outcomeOf(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoError:
        return TSShareTokenStore::Outcome::Done;
    case QKeychain::EntryNotFound:
        return TSShareTokenStore::Outcome::NotFound;
    // Without a secret service qtkeychain answers OtherError as often as NoBackendAvailable.
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return TSShareTokenStore::Outcome::NoSecretService;
    default:
        return TSShareTokenStore::Outcome::Failed;
    }
}

void prepare(QKeychain::Job *job, const QString &account)
{
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
}

void logOutcome(const char *what, const QString &account, const QKeychain::Job *job)
{
    switch (outcomeOf(job)) {
    case TSShareTokenStore::Outcome::Done:
    case TSShareTokenStore::Outcome::NotFound:
        return;
    case TSShareTokenStore::Outcome::NoSecretService:
        qCDebug(lcTSShare) << "no secret service to" << what << account << "- error" << int(job->error());
        return;
    case TSShareTokenStore::Outcome::Failed:
        qCWarning(lcTSShare) << "secret service:" << what << account << "failed, error" << int(job->error());
        return;
    }
}

} // namespace

TSShareTokenStore::TSShareTokenStore(QObject *parent)
    : QObject(parent)
{
}

void TSShareTokenStore::read(const QString &account, std::function<void(Outcome, const QByteArray &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(kServiceName, this);
    prepare(job, account);
    connect(job, &QKeychain::Job::finished, this, [account, done = std::move(done)](QKeychain::Job *finished) {
        logOutcome("read", account, finished);
        const Outcome outcome = outcomeOf(finished);
        done(outcome, outcome == Outcome::Done ? static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData() : QByteArray());
    });
    job->start();
}

void TSShareTokenStore::write(const QString &account, const QByteArray &secret, std::function<void(Outcome)> done)
{
    auto *job = new QKeychain::WritePasswordJob(kServiceName, this);
    prepare(job, account);
    job->setBinaryData(secret);
    connect(job, &QKeychain::Job::finished, this, [account, done = std::move(done)](QKeychain::Job *finished) {
        logOutcome("write", account, finished);
        if (done)
            done(outcomeOf(finished));
    });
    job->start();
}

void TSShareTokenStore::remove(const QString &account, std::function<void(Outcome)> done)
{
    auto *job = new QKeychain::DeletePasswordJob(kServiceName, this);
    prepare(job, account);
    connect(job, &QKeychain::Job::finished, this, [account, done = std::move(done)](QKeychain::Job *finished) {
        logOutcome("remove", account, finished);
        if (done)
            done(outcomeOf(finished));
    });
    job->start();
}
