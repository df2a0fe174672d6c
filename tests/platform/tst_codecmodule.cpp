#include "LMCodecInterface.h"
#include "LMCodecModule.h"
#include "LMPhotoReader.h"
#include "LMTestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageIOHandler>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>
#include <jxl/decode.h>
#include <memory>

// Finding and loading the module of the HEIF, AVIF, JPEG XL and camera raw codecs, and
// telling those formats apart without it.
class TestCodecModule : public QObject
{
    Q_OBJECT

    static QString buildDir() { return QStringLiteral(LUMORA_TEST_BUILD_DIR); }
    static QString builtModule() { return QStringLiteral(LUMORA_TEST_CODECS); }

private slots:
    // Only programs inside the build tree take the module built there; any other takes its
    // install place below its own prefix.
    void locationFollowsTheProgram_data()
    {
        QTest::addColumn<QString>("folder"); // BUILD and TEMP stand for those folders
        QTest::addColumn<bool>("built");
        QTest::newRow("the build folder") << "BUILD" << true;
        QTest::newRow("a test's folder in it") << "BUILD/tests/platform" << true;
        QTest::newRow("a link into it") << "TEMP/link/tests" << true;
        QTest::newRow("a folder named like it") << "BUILD-elsewhere/bin" << false;
        QTest::newRow("an installed program") << "TEMP/usr/bin" << false;
    }
    void locationFollowsTheProgram()
    {
        QFETCH(QString, folder);
        QFETCH(bool, built);
        const QTemporaryDir temp;
        std::unique_ptr<QTemporaryDir> beside;
        if (folder.startsWith(QLatin1String("BUILD-"))) {
            beside = std::make_unique<QTemporaryDir>(buildDir() + QStringLiteral("-elsewhere-XXXXXX"));
            QVERIFY(beside->isValid());
            folder.replace(QStringLiteral("BUILD-elsewhere"), beside->path());
        }
        QVERIFY(temp.isValid());
        QVERIFY(QFile::link(buildDir(), temp.filePath(QStringLiteral("link"))));
        folder.replace(QStringLiteral("BUILD"), buildDir()).replace(QStringLiteral("TEMP"), temp.path());
        folder = QDir::cleanPath(folder);
        QVERIFY(QDir().mkpath(folder));
        const QString location = LMCodecModule::location(folder);
        if (built) {
            QCOMPARE(location, builtModule());
            return;
        }
        const QString prefix = QDir::cleanPath(folder + QStringLiteral("/.."));
        QVERIFY2(location.startsWith(prefix + QStringLiteral("/lib/")) && location.endsWith(QLatin1String("/lumora-codecs.so")),
                 qPrintable(location));
    }

    void loadRefusesWhatIsNotTheModule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "TEMP/lumora-codecs.so";
        QTest::newRow("a relative name") << "lumora-codecs.so";
        QTest::newRow("not a library") << "TEMP/text.so";
        QTest::newRow("another plugin") << "QTPLUGIN";
    }
    void loadRefusesWhatIsNotTheModule()
    {
        QFETCH(QString, path);
        const QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QFile text(temp.filePath(QStringLiteral("text.so")));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a library") > 0);
        text.close();
        const QString qtPlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so");
        if (path == QLatin1String("QTPLUGIN") && !QFile::exists(qtPlugin))
            QSKIP("Qt's GIF plugin is not installed");
        path.replace(QStringLiteral("TEMP"), temp.path()).replace(QStringLiteral("QTPLUGIN"), qtPlugin);
        QString error;
        QVERIFY(!LMCodecModule::load(path, &error));
        QVERIFY(!error.isEmpty());
    }

    void theBuiltModuleReadsItsFormats()
    {
        QString error;
        LMCodecInterface *codecs = LMCodecModule::load(builtModule(), &error);
        QVERIFY2(codecs, qPrintable(error));
        QCOMPARE(LMCodecModule::codecs(), codecs); // one instance, whoever loads it
        for (const QByteArray format : {"lmheif", "lmavif", "lmjxl", "lmraw"})
            QVERIFY(std::unique_ptr<QImageIOHandler>(codecs->createReader(format)));
        QVERIFY(!std::unique_ptr<QImageIOHandler>(codecs->createReader("lmwebp")));
    }

    // The byte check that needs no module, against the library's own.
    void jpegXlSignatureIsTheLibrarys_data()
    {
        QTest::addColumn<QByteArray>("head");
        const QByteArray container("\0\0\0\x0cJXL \r\n\x87\n", 12);
        QTest::newRow("code stream") << QByteArray("\xff\x0a\xfa\x01", 4);
        QTest::newRow("code stream's two bytes alone") << QByteArray("\xff\x0a", 2);
        QTest::newRow("container") << container + QByteArray("\0\0\0\x14" "ftypjxl ", 12);
        QTest::newRow("container, one byte short") << container.left(11);
        QTest::newRow("container, wrong last byte") << container.left(11) + '\x0b';
        QTest::newRow("first byte alone") << QByteArray("\xff", 1);
        QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0", 4);
        QTest::newRow("empty") << QByteArray();
    }
    void jpegXlSignatureIsTheLibrarys()
    {
        QFETCH(QByteArray, head);
        const JxlSignature signature = JxlSignatureCheck(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()));
        const bool library = signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
        QCOMPARE(LMPhotoReader::formatFor(head, QStringLiteral("photo.bin")) == "lmjxl", library);
    }
};

LM_REGISTER_TEST(TestCodecModule);
#include "tst_codecmodule.moc"
