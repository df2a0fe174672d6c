#include "LMTestRegistry.h"
#include "LMUserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

// Every run of a test executable has a HOME of its own, made for it and removed after it:
// nothing of another run, earlier or at the same time, is found there.
class TestRunHome : public QObject
{
    Q_OBJECT

private slots:
    void homeIsTheRunsOwn()
    {
        const QString home = QDir::homePath();
        QVERIFY2(home.startsWith(QDir::tempPath() + QStringLiteral("/lumora-test-home-")), qPrintable(home));
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            QVERIFY2(qEnvironmentVariable(variable).startsWith(home), variable);
        QVERIFY(LMUserDefaults::standardUserDefaults().fileName().startsWith(home + QLatin1Char('/')));

        const QString mine = QStringLiteral("run-%1").arg(QCoreApplication::applicationPid());
        QFile marker(QDir(home).filePath(mine));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QCOMPARE(QDir(home).entryList({QStringLiteral("run-*")}, QDir::Files), QStringList{mine});
    }
};

LM_REGISTER_TEST(TestRunHome);
#include "tst_runhome.moc"
