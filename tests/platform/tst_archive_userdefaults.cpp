#include "LMTestRegistry.h"
#include "LMUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

class TestUserDefaults : public QObject
{
    Q_OBJECT

private:
    LMUserDefaults &defaults() { return LMUserDefaults::standardUserDefaults(); }

    // The settings file as another process would find it.
    QByteArray fileText()
    {
        QFile file(defaults().fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // The settings file lies under HOME even in test mode: the test main gives each run a
    // fresh HOME; never write in the user's own.
    void initTestCase()
    {
        const passwd *user = getpwuid(getuid());
        if (user && QDir(QDir::homePath()).canonicalPath() == QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath())
            QFAIL("HOME is the user's own home");
    }

    void init()
    {
        QSettings settings(QStringLiteral("Tessivo"), QStringLiteral("Lumora"));
        settings.clear();
        settings.sync();
        defaults().sync();
    }

    void settingsLiveInTheTestConfigFolder()
    {
        const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QStandardPaths::isTestModeEnabled());
        QVERIFY2(configDir.contains(QLatin1String("/.qttest/")), qPrintable(configDir));
        QCOMPARE(defaults().fileName(), configDir + QStringLiteral("/Tessivo/Lumora.conf"));

        // The user's ordinary settings file is not written.
        const QString userFile = QDir::homePath() + QStringLiteral("/.config/Tessivo/Lumora.conf");
        const QFileInfo before(userFile);
        defaults().setString(QStringLiteral("probe"), QStringLiteral("x"));
        QVERIFY(defaults().sync());
        QVERIFY(QFileInfo::exists(defaults().fileName()));
        const QFileInfo after(userFile);
        QCOMPARE(after.exists(), before.exists());
        if (after.exists())
            QCOMPARE(after.lastModified(), before.lastModified());
    }

    void valuesSurviveSyncAndReachTheFile_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("binary") << QByteArray("\0\x01\xfe\xff archive", 12);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("large") << QByteArray(200000, '\xa5');
    }
    void valuesSurviveSyncAndReachTheFile()
    {
        QFETCH(QByteArray, data);
        defaults().setData(QStringLiteral("LMTextWaterTemplateData"), data);
        defaults().setString(QStringLiteral("LMSupportURL"), QStringLiteral("https://example.org/support?a=1&b=2"));
        QVERIFY(defaults().sync());
        QCOMPARE(defaults().dataForKey(QStringLiteral("LMTextWaterTemplateData")), data);
        QVERIFY(fileText().contains("LMTextWaterTemplateData="));
        QVERIFY(fileText().contains("LMSupportURL=\"https://example.org/support?a=1&b=2\""));
        QCOMPARE(defaults().stringForKey(QStringLiteral("LMSupportURL")),
                 QStringLiteral("https://example.org/support?a=1&b=2"));
    }

    void missingAndRemovedKeysGiveEmptyValues()
    {
        QVERIFY(defaults().dataForKey(QStringLiteral("never")).isEmpty());
        QVERIFY(defaults().stringForKey(QStringLiteral("never")).isEmpty());
        QVERIFY(!defaults().contains(QStringLiteral("never")));

        defaults().setData(QStringLiteral("gone"), QByteArray("x"));
        QVERIFY(defaults().contains(QStringLiteral("gone")));
        defaults().remove(QStringLiteral("gone"));
        QVERIFY(defaults().sync());
        QVERIFY(!defaults().contains(QStringLiteral("gone")));
        QVERIFY(!fileText().contains("gone"));
    }

    void undecodableDataIsKeptAside()
    {
        const QString key = QStringLiteral("LMImageWaterTemplateData");
        const QByteArray unreadable("from a newer version", 20);
        defaults().setData(key, unreadable);

        const QString first = defaults().keepAsideUndecodable(key);
        QVERIFY(first.startsWith(key + QStringLiteral(".unreadable-")));
        // The next write under the key leaves the copy alone.
        defaults().setData(key, QByteArray("new list"));
        defaults().setData(key, QByteArray("newer list"));
        const QString second = defaults().keepAsideUndecodable(key);
        QVERIFY(second != first);
        QVERIFY(defaults().sync());

        QCOMPARE(defaults().dataForKey(first), unreadable);
        QCOMPARE(defaults().dataForKey(second), QByteArray("newer list"));
        QCOMPARE(defaults().dataForKey(key), QByteArray("newer list"));
        QVERIFY(fileText().contains(first.toUtf8() + "="));
        QVERIFY(fileText().contains(second.toUtf8() + "="));

        QVERIFY(defaults().keepAsideUndecodable(QStringLiteral("absent")).isEmpty());
    }
};

LM_REGISTER_TEST(TestUserDefaults);
#include "tst_archive_userdefaults.moc"
