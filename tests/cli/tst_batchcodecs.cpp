#include "LMBatchFixture.h"
#include "LMCodecModule.h"
#include "LMImageIO.h"
#include "LMTestRegistry.h"

#include <QTest>

using namespace BatchFixture;

// lumora-batch reads HEIF, AVIF and JPEG XL photos through the codecs module, found at
// its install place beside a copy of the program outside the build tree; without the
// module those photos are unreadable ones and the others are saved.
class TestBatchCodecs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_photos;
    QStringList m_paths;
    QString m_preset;

    static bool encode(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_photos.isValid());
        const QString source = writePhoto(m_photos, QStringLiteral(".source.png"), QSize(120, 80), Qt::white, true);
        const auto photo = [this](const char *name) { return m_photos.filePath(QLatin1String(name)); };
        QVERIFY(encode(QStringLiteral("heif-enc"), {source, QStringLiteral("-o"), photo("heif.heic")}));
        QVERIFY(encode(QStringLiteral("avifenc"), {QStringLiteral("-s"), QStringLiteral("9"), source, photo("avif.avif")}));
        QVERIFY(encode(QStringLiteral("cjxl"), {source, photo("jxl.jxl"), QStringLiteral("--quiet")}));
        m_paths = QStringList{photo("heif.heic"), photo("avif.avif"), photo("jxl.jxl"),
                              writePhoto(m_photos, QStringLiteral("jpeg.jpg"), QSize(120, 80), Qt::white, true, "JPEG")};
        m_preset = photo(".mark.lumora-preset");
        QVERIFY(preset().write(m_preset));
    }

    void photosOfTheModuleNeedIt_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::newRow("installed with the module") << true;
        QTest::newRow("installed without it") << false;
    }
    void photosOfTheModuleNeedIt()
    {
        QFETCH(bool, withModule);
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid() && QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        const QString program = prefix.filePath(QStringLiteral("bin/lumora-batch"));
        QVERIFY(QFile::copy(batchProgram(), program));
        if (withModule) {
            const QString module = LMCodecModule::location(prefix.filePath(QStringLiteral("bin")));
            QVERIFY2(module.startsWith(prefix.path() + QLatin1Char('/')), qPrintable(module));
            QVERIFY(QDir().mkpath(QFileInfo(module).path()));
            QVERIFY(QFile::copy(QStringLiteral(LUMORA_CODECS_MODULE), module));
        }
        const QString out = prefix.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const Run run = runBatch(QStringList{QStringLiteral("--preset"), m_preset, QStringLiteral("--out"), out,
                                             QStringLiteral("--format"), QStringLiteral("png")} + m_paths, program);
        QVERIFY2(run.status == (withModule ? 0 : 1), qPrintable(QStringLiteral("%1: %2").arg(run.status).arg(run.err)));
        QStringList expected{QStringLiteral("jpeg.png")};
        if (withModule)
            expected << QStringLiteral("avif.png") << QStringLiteral("heif.png") << QStringLiteral("jxl.png");
        expected.sort();
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), expected);
        for (const QString &name : expected)
            QCOMPARE(LMImageIO::pixelSize(QDir(out).filePath(name)), QSize(120, 80));
        QCOMPARE(run.err.count(QStringLiteral("The codecs module")), withModule ? 0 : 1); // one warning a process
        for (const QString &name : {QStringLiteral("heif.heic"), QStringLiteral("avif.avif"), QStringLiteral("jxl.jxl")})
            QCOMPARE(run.err.contains(name + QStringLiteral("\tcannot be read")) || run.out.contains(name + QStringLiteral("\tcannot be read")),
                     !withModule);
    }
};

LM_REGISTER_TEST(TestBatchCodecs);
#include "tst_batchcodecs.moc"
