#include "LMFontSizeLimit.h"
#include "LMFontSizeRows.h"
#include "LMRichText.h"
#include "LMTestRegistry.h"
#include "LMTextLayout.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

class TestFontSizeLimit : public QObject
{
    Q_OBJECT

private slots:
    // The copy that compositing and archiving draw from: runs, block ends and the
    // default font.
    void composedCopyClampsFontSizes_data() { addFontSizesAroundTheLimit(); }
    void composedCopyClampsFontSizes()
    {
        QFETCH(double, size);
        QFETCH(double, expected);
        QTextDocument doc;
        QFont base(QStringLiteral("DejaVu Sans"));
        base.setPointSizeF(size);
        doc.setDefaultFont(base);
        QTextCharFormat sized;
        sized.setFontPointSize(size);
        sized.setFontItalic(true);
        QTextCursor cursor(&doc);
        cursor.setBlockCharFormat(sized);
        cursor.insertText(QStringLiteral("big"), sized);
        QTextCharFormat plain;
        plain.setFontPointSize(12.0);
        cursor.insertText(QStringLiteral(" small"), plain);

        const LMRichText copy = LMRichText::fromDocument(doc);
        QCOMPARE(copy.defaultFont().pointSizeF(), expected);
        const LMRichText::Block &block = copy.blocks().first();
        QCOMPARE(block.charFormat.fontPointSize(), expected);
        QCOMPARE(block.fragments.size(), 2);
        QCOMPARE(block.fragments[0].format.fontPointSize(), expected);
        QVERIFY(block.fragments[0].format.fontItalic());
        QCOMPARE(block.fragments[1].format.fontPointSize(), 12.0);
        // The document itself is the user's and keeps what it holds.
        QCOMPARE(doc.firstBlock().begin().fragment().charFormat().fontPointSize(), size);
    }

    // Above the engine's limit a line collapses to a fraction of its height and draws
    // nothing; at the limit every face that is always present still lays out a full line.
    void theLimitIsDrawnInTheAlwaysPresentFaces_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        for (const char *family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
            QTest::addRow("%s", family) << QString::fromLatin1(family) << false;
            QTest::addRow("%s Bold", family) << QString::fromLatin1(family) << true;
        }
    }
    void theLimitIsDrawnInTheAlwaysPresentFaces()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFont font(family);
        font.setBold(bold);
        font.setPointSizeF(kLMMaxFontSize);
        const QFontMetricsF metrics(font, LMTextLayout::photoUnitDevice());
        QVERIFY2(metrics.ascent() > 0.9 * kLMMaxFontSize, QByteArray::number(metrics.ascent()).constData());

        QTextDocument doc;
        LMTextLayout::usePhotoUnits(doc);
        doc.setDefaultFont(font);
        doc.setPlainText(QStringLiteral("H"));
        const LMTextLayout layout(doc, 2.0 * kLMMaxFontSize, 2.0 * kLMMaxFontSize);
        QVERIFY(!layout.isEmpty());
        QVERIFY2(layout.usedHeight() > kLMMaxFontSize, QByteArray::number(layout.usedHeight()).constData());
    }
};

LM_REGISTER_TEST(TestFontSizeLimit);
#include "tst_fontsizelimit.moc"
