#include "LMTestRegistry.h"

#include "LMHelpService.h"
#include "LMRecordingWorkspace.h"
#include "LMUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The help document's copy in the caches folder, made on the first request, reused
// while it equals the program's document, replaced when it does not; and the web pages,
// from the settings.
class TestHelpService : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_sources;
    LMRecordingWorkspace *m_workspace = nullptr;

    QString writeSource(const QString &name, const QByteArray &content)
    {
        const QString path = m_sources.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static ino_t inodeOf(const QString &path)
    {
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }
    static QString helpFolder() { return QFileInfo(LMHelpService::helpCopyPath()).absolutePath(); }

private slots:
    void init()
    {
        QVERIFY(m_sources.isValid());
        QDir(helpFolder()).removeRecursively();
        m_workspace = new LMRecordingWorkspace;
    }
    void cleanup()
    {
        delete m_workspace;
        m_workspace = nullptr;
        QDir(helpFolder()).removeRecursively();
        LMUserDefaults::standardUserDefaults().remove(QLatin1String(LMHelpService::kLMSupportPageKey));
        LMUserDefaults::standardUserDefaults().remove(QLatin1String(LMHelpService::kLMProductPageKey));
    }

    void copyIsInTheCachesFolder()
    {
        const QString caches = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation).value(0);
        QVERIFY(!caches.isEmpty());
        QCOMPARE(LMHelpService::helpCopyPath(), QDir(caches).filePath(QStringLiteral("TessivoLumoraHelp/TessivoLumoraHelp.pdf")));
    }

    // The shipped document: the first request makes the folder and the copy and opens
    // it; the second opens the same file, not written again.
    void firstRequestCopiesSecondReuses()
    {
        QVERIFY(!QFileInfo::exists(helpFolder()));
        QVERIFY(LMHelpService::openHelp());
        const QString copy = LMHelpService::helpCopyPath();
        QVERIFY(QFileInfo(helpFolder()).isDir());
        QCOMPARE(m_workspace->files, QStringList{copy});
        const QByteArray shipped = contentOf(QString::fromLatin1(LMHelpService::kLMHelpResource));
        QVERIFY(shipped.startsWith("%PDF-"));
        QCOMPARE(contentOf(copy), shipped);
        const ino_t first = inodeOf(copy);
        const QDateTime written = QFileInfo(copy).lastModified();

        QVERIFY(LMHelpService::openHelp());
        QCOMPARE(m_workspace->files, (QStringList{copy, copy}));
        QCOMPARE(inodeOf(copy), first);
        QCOMPARE(QFileInfo(copy).lastModified(), written);
    }

    void differingCopyIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::newRow("shorter") << QByteArray("%PDF-1.4 old guide");
        QTest::newRow("same size, other bytes") << QByteArray("%PDF-1.4 new guidf");
        QTest::newRow("longer") << QByteArray("%PDF-1.4 a much longer old guide than the new one");
        QTest::newRow("empty") << QByteArray();
    }
    // A copy left by another version is replaced by a new file moved into place, and
    // nothing else is left in the folder.
    void differingCopyIsReplaced()
    {
        QFETCH(QByteArray, older);
        const QByteArray current("%PDF-1.4 new guide");
        const QString document = writeSource(QStringLiteral("guide.pdf"), current);
        QVERIFY(QDir().mkpath(helpFolder()));
        const QString copy = LMHelpService::helpCopyPath();
        QFile stale(copy);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(older);
        stale.close();
        const ino_t staleInode = inodeOf(copy);

        QCOMPARE(LMHelpService::prepareHelpCopy(document), copy);
        QCOMPARE(contentOf(copy), current);
        QVERIFY(inodeOf(copy) != staleInode);
        QCOMPARE(QDir(helpFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("TessivoLumoraHelp.pdf")});
    }

    // Without a document nothing is made and nothing opens; a copy already there is still
    // opened, as the last guide there is.
    void missingDocument()
    {
        const QString missing = m_sources.filePath(QStringLiteral("absent.pdf"));
        QVERIFY(!LMHelpService::openHelp(missing));
        QVERIFY(!LMHelpService::openHelp(QStringLiteral(":/NoSuchHelp.pdf")));
        QVERIFY(m_workspace->files.isEmpty());
        QVERIFY(!QFileInfo::exists(LMHelpService::helpCopyPath()));

        const QString document = writeSource(QStringLiteral("guide.pdf"), "%PDF-1.4 guide");
        QVERIFY(LMHelpService::openHelp(document));
        QVERIFY(QFile::remove(document));
        QVERIFY(LMHelpService::openHelp(document));
        QCOMPARE(m_workspace->files.size(), 2);
        QCOMPARE(contentOf(LMHelpService::helpCopyPath()), QByteArray("%PDF-1.4 guide"));
    }

    // A file where the folder should be: no copy can be made, nothing opens, no crash.
    void folderCannotBeMade()
    {
        const QString document = writeSource(QStringLiteral("guide.pdf"), "%PDF-1.4 guide");
        QVERIFY(QDir().mkpath(QFileInfo(helpFolder()).absolutePath()));
        QFile blocker(helpFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!LMHelpService::openHelp(document));
        QVERIFY(m_workspace->files.isEmpty());
        QVERIFY(QFile::remove(helpFolder()));
    }

    void pagesComeFromSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        QTest::newRow("unset") << QString() << false;
        QTest::newRow("https") << QStringLiteral("https://example.org/lumora/help?lang=en") << true;
        QTest::newRow("http") << QStringLiteral("http://example.org/support") << true;
        QTest::newRow("not an address") << QStringLiteral("support page") << false;
        QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("a program") << QStringLiteral("javascript:alert(1)") << false;
    }
    // A stored web address is opened; anything else gives the default page.
    void pagesComeFromSettings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
        const std::pair<const char *, const char *> pages[] = {
            {LMHelpService::kLMSupportPageKey, LMHelpService::kLMDefaultSupportPage},
            {LMHelpService::kLMProductPageKey, LMHelpService::kLMDefaultProductPage}};
        for (const auto &[key, fallback] : pages) {
            if (!stored.isNull())
                defaults.setString(QLatin1String(key), stored);
        }
        QVERIFY(LMHelpService::openSupportPage());
        QVERIFY(LMHelpService::openProductPage());
        const QList<QUrl> expected = used ? QList<QUrl>{QUrl(stored), QUrl(stored)}
                                          : QList<QUrl>{QUrl(QLatin1String(LMHelpService::kLMDefaultSupportPage)),
                                                        QUrl(QLatin1String(LMHelpService::kLMDefaultProductPage))};
        QCOMPARE(m_workspace->urls, expected);
    }
};

LM_REGISTER_TEST(TestHelpService);
#include "tst_helpservice.moc"
