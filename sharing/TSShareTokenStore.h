#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

// Tokens across runs, kept only in the desktop's secret service (never in a file: the
// keychain's plain-file fallback stays off). Jobs run asynchronously on the main thread.
class TSShareTokenStore : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Done, NotFound, NoSecretService, Failed };

    explicit TSShareTokenStore(QObject *parent = nullptr);

    void read(const QString &account, std::function<void(Outcome, const QByteArray &)> done);
    void write(const QString &account, const QByteArray &secret, std::function<void(Outcome)> done = {});
    void remove(const QString &account, std::function<void(Outcome)> done = {});

    static const QString kServiceName;
};
