#include "LMSafeFileWriter.h"
#include "LMSafeFileWriterDevice.h"
#include "LMTestRegistry.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// Files larger than the writeback step, written the way encoders do (in pieces, with a
// seek back to patch the header), arrive whole under their name and leave no temporary.
class TestSafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void largeFilesArriveWhole_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("piece");
        QTest::newRow("just below one step") << LMSafeFileWriterDevice::kWritebackStep - 1 << 4096;
        QTest::newRow("several steps, small pieces") << 3 * LMSafeFileWriterDevice::kWritebackStep + 12345 << 8192;
        QTest::newRow("one piece larger than a step") << 2 * LMSafeFileWriterDevice::kWritebackStep + 7
                                                      << int(LMSafeFileWriterDevice::kWritebackStep + 3);
    }

    void largeFilesArriveWhole()
    {
        QFETCH(qint64, size);
        QFETCH(int, piece);
        QTemporaryDir folder;
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (char &byte : data)
            byte = char(generator.generate());
        QByteArray expected = data;
        expected.replace(0, 4, "HEAD");

        LMSafeFileWriter writer(folder.path());
        QVERIFY(writer.write([&](QIODevice *device) {
            for (qint64 at = 0; at < size; at += piece) {
                const qint64 length = std::min<qint64>(piece, size - at);
                if (device->write(data.constData() + at, length) != length)
                    return false;
            }
            return device->seek(0) && device->write("HEAD", 4) == 4 && device->seek(size);
        }));
        QCOMPARE(writer.place(QStringLiteral("out.bin")), LMSafeFileWriter::Placed::Done);

        QFile out(folder.filePath("out.bin"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll() == expected);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.bin"});
    }
};

LM_REGISTER_TEST(TestSafeFileWriter);
#include "tst_safefilewriter.moc"
