#include "LMTestRegistry.h"

#include "LMHelpDocumentWriter.h"
#include "LMPdfInternalLinks.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Links to "#name" in the help document become links to pages of the file, appended as an
// incremental update; input not in the expected form is refused, never half rewritten.
class TestPdfInternalLinks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The guide html written as a PDF; empty on failure.
    QByteArray writeGuide(const QString &html)
    {
        const QString source = m_dir.filePath(QStringLiteral("guide.html"));
        const QString pdf = m_dir.filePath(QStringLiteral("guide.pdf"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return QByteArray();
        file.write(html.toUtf8());
        file.close();
        QString error;
        LMHelpDocumentWriter writer;
        if (!writer.write(source, pdf, &error))
            return QByteArray();
        QFile out(pdf);
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    }
    static QString twoSections()
    {
        return QStringLiteral("<table><tr><td><a href=\"#one\">One</a></td><td></td></tr>"
                              "<tr><td><a href=\"#two\">Two</a></td><td></td></tr></table>"
                              "<h2><a name=\"one\"></a>One</h2><p>first</p>"
                              "<h2 style=\"page-break-before: always\"><a name=\"two\"></a>Two</h2><p>second</p>");
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each link is written again with a destination on the page of its section, and the
    // update's cross-reference section follows the first one.
    void linksPointAtTheirPages()
    {
        const QByteArray pdf = writeGuide(twoSections());
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString text = QString::fromLatin1(pdf);
        QList<QString> pages;
        for (auto it = QRegularExpression(QStringLiteral("(\\d+) 0 obj\\n<<\\n/Type /Page\\n")).globalMatch(text); it.hasNext();)
            pages << it.next().captured(1);
        QCOMPARE(pages.size(), 2);
        QStringList destinations;
        for (auto it = QRegularExpression(QStringLiteral("/Dest \\[(\\d+) 0 R /XYZ 0 ([0-9.]+) null\\]")).globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            destinations << match.captured(1);
            QVERIFY(match.captured(2).toDouble() > 700 && match.captured(2).toDouble() < 842);
        }
        QCOMPARE(destinations, (QStringList{pages.at(0), pages.at(1)}));
        QCOMPARE(text.count(QStringLiteral("startxref")), 2);
        QVERIFY(text.contains(QStringLiteral("/Prev ")));
        QVERIFY(pdf.endsWith("%%EOF\n"));
    }

    void refusesWhatItCannotRewrite_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("knownTarget");
        const QByteArray link = "7 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n/Rect [1 2 3 4]\n/Border [0 0 0]\n"
                                "/A <<\n/Type /Action\n/S /URI\n/URI (#one)\n>>\n>>\nendobj\n";
        const QByteArray page = "6 0 obj\n<<\n/Type /Page\n>>\nendobj\n";
        const QByteArray trailer = "trailer\n<<\n/Size 9\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n100\n%%EOF\n";
        QTest::newRow("no trailer") << QByteArray("%PDF-1.4\n" + link + page) << true;
        QTest::newRow("cut short") << QByteArray("%PDF-1.4\n" + link + page + trailer.left(30)) << true;
        QTest::newRow("unknown target") << QByteArray("%PDF-1.4\n" + link + page + trailer) << false;
        QTest::newRow("no page") << QByteArray("%PDF-1.4\n" + link + trailer) << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void refusesWhatItCannotRewrite()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, knownTarget);
        QHash<QString, LMPdfInternalLinks::Target> targets;
        if (knownTarget)
            targets.insert(QStringLiteral("one"), {0, 800});
        QVERIFY(LMPdfInternalLinks::resolve(pdf, targets).isEmpty());
    }

    // A file without links to sections is left as it is.
    void noLinksLeavesTheFile()
    {
        const QByteArray pdf = "%PDF-1.4\n6 0 obj\n<<\n/Type /Page\n>>\nendobj\n"
                               "trailer\n<<\n/Size 9\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n100\n%%EOF\n";
        int linked = -1;
        QCOMPARE(LMPdfInternalLinks::resolve(pdf, {}, &linked), pdf);
        QCOMPARE(linked, 0);
    }

    // A guide whose link names no section is not written.
    void guideWithAnUnknownLinkFails()
    {
        QVERIFY(writeGuide(QStringLiteral("<p><a href=\"#nowhere\">Nowhere</a></p>")).isEmpty());
    }
};

LM_REGISTER_TEST(TestPdfInternalLinks);
#include "tst_pdfinternallinks.moc"
