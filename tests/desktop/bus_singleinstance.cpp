#include "LMSingleInstance.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Runs in a D-Bus session of its own: this process plays the running Lumora and the real
// program is started a second time beside it.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    static constexpr char kApplicationId[] = "com.tessivo.Lumora";

    // Starts the program with the arguments in folder and waits for it to end by itself.
    static bool secondStartEnds(QProcess &second, const QString &folder, const QStringList &arguments)
    {
        second.setWorkingDirectory(folder);
        second.start(QStringLiteral(LUMORA_BINARY), arguments);
        return second.waitForStarted();
    }

private slots:
    void aSecondStartHandsItsPhotosOverAndEnds()
    {
        LMSingleInstance running(QString::fromLatin1(kApplicationId));
        QCOMPARE(running.claim(), LMSingleInstance::Role::Primary);
        QSignalSpy opened(&running, &LMSingleInstance::openRequested);
        QSignalSpy activated(&running, &LMSingleInstance::activateRequested);

        QTemporaryDir folder;
        QVERIFY(QImage(8, 6, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("first photo.jpg"))));
        QProcess second;
        QVERIFY(secondStartEnds(second, folder.path(), {QStringLiteral("first photo.jpg"), QStringLiteral("sub")}));
        LM_TRY_COMPARE(opened.count(), 1);
        LM_TRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(opened.at(0).at(0).toStringList(),
                 QStringList({folder.filePath(QStringLiteral("first photo.jpg")), folder.filePath(QStringLiteral("sub"))}));
        QVERIFY(activated.count() >= 1);
    }

    void aSecondStartWithoutPhotosBringsTheWindowForward()
    {
        LMSingleInstance running(QString::fromLatin1(kApplicationId));
        QCOMPARE(running.claim(), LMSingleInstance::Role::Primary);
        QSignalSpy opened(&running, &LMSingleInstance::openRequested);
        QSignalSpy activated(&running, &LMSingleInstance::activateRequested);
        QTemporaryDir folder;
        QProcess second;
        QVERIFY(secondStartEnds(second, folder.path(), {}));
        LM_TRY_COMPARE(activated.count(), 1);
        LM_TRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(opened.count(), 0);
    }

    void onlyLocalFilesAreOpened_data()
    {
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("file") << QStringList{"file:///tmp/a.jpg"} << QStringList{"/tmp/a.jpg"};
        QTest::newRow("encoded space") << QStringList{"file:///tmp/a%20b.jpg"} << QStringList{"/tmp/a b.jpg"};
        QTest::newRow("web address") << QStringList{"https://example.org/a.jpg"} << QStringList{};
        QTest::newRow("relative") << QStringList{"a.jpg"} << QStringList{};
        QTest::newRow("mixed, order kept")
            << QStringList{"file:///b.png", "ftp://h/x", "file:///a.png"} << QStringList{"/b.png", "/a.png"};
    }

    void onlyLocalFilesAreOpened()
    {
        QFETCH(QStringList, uris);
        QFETCH(QStringList, paths);
        QCOMPARE(LMSingleInstance::localPathsOf(uris), paths);
    }
};

LM_REGISTER_TEST(TestSingleInstance);
#include "bus_singleinstance.moc"
