/*
 * Checks the rich text value that stands between QTextDocument and the rest of the model. A styled
 * sample document is read into a value, which is then compared, rebuilt as a document, applied
 * over other content or used on another thread. Equality of values is the main yardstick, so
 * separate tests make sure that it notices a changed run or default font and ignores how equal
 * runs were split.
 */
#include "LMRichText.h"
#include "LMTestRegistry.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent>

namespace {

// Two blocks, the second centred, with runs in several fonts and colours.
std::unique_ptr<QTextDocument> styledDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(31.5);
    doc->setDefaultFont(base);
    QTextCursor cursor(doc.get());

    QTextCharFormat bold;
    bold.setFontFamilies({QStringLiteral("DejaVu Serif")});
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(48.25);
    bold.setForeground(QColor(200, 10, 20, 128));
    cursor.insertText(QStringLiteral("Summer "), bold);

    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setBackground(QColor(255, 255, 255, 0));
    cursor.insertText(QStringLiteral("2026"), italic);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCharFormat endFormat;
    endFormat.setFontPointSize(12);
    // The second format belongs to the block itself, not to a run. It is what a reader of the
    // block's charFormat gets, here 12 points.
    cursor.insertBlock(centred, endFormat);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    // U+2028 breaks the line inside a block, so the document still has two blocks.
    cursor.insertText(QStringLiteral("\u00a9 Tessivo\u2028line"), struck);
    return doc;
}

} // namespace

class TestRichText : public QObject
{
    Q_OBJECT

private slots:
    void copiesEveryBlockAndRun()
    {
        const auto doc = styledDocument();
        const LMRichText rich = LMRichText::fromDocument(*doc);
        QCOMPARE(rich.blocks().size(), 2);
        QCOMPARE(rich.blocks()[0].fragments.size(), 2);
        QCOMPARE(rich.blocks()[0].fragments[0].text, QStringLiteral("Summer "));
        QCOMPARE(rich.blocks()[0].fragments[0].format.fontPointSize(), 48.25);
        QCOMPARE(rich.blocks()[1].format.alignment(), Qt::AlignHCenter);
        QCOMPARE(rich.blocks()[1].charFormat.fontPointSize(), 12.0);
        QCOMPARE(rich.defaultFont().pointSizeF(), 31.5);
        QCOMPARE(rich.plainText(), doc->toPlainText());
        QVERIFY(!rich.isEmpty());
    }

    void roundTripThroughADocumentKeepsEverything()
    {
        const auto doc = styledDocument();
        const LMRichText rich = LMRichText::fromDocument(*doc);
        const auto rebuilt = rich.toDocument();
        // HTML compares the two documents without going through LMRichText, so an attribute that
        // fromDocument loses would show here, though not in the comparison of values below.
        QCOMPARE(rebuilt->toHtml(), doc->toHtml());
        QCOMPARE(rebuilt->defaultFont(), doc->defaultFont());
        QVERIFY(LMRichText::fromDocument(*rebuilt) == rich);
    }

    void applyReplacesContentWithoutUndoHistory()
    {
        const auto source = styledDocument();
        const LMRichText rich = LMRichText::fromDocument(*source);

        QTextDocument target;
        QTextCursor cursor(&target);
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        cursor.insertText(QStringLiteral("old text"));
        cursor.insertBlock(right);
        cursor.insertText(QStringLiteral("more old text"));
        // Makes sure there is history to lose; otherwise the check after applyTo would prove
        // nothing.
        QVERIFY(target.isUndoAvailable());

        rich.applyTo(target);
        QVERIFY(LMRichText::fromDocument(target) == rich);
        // Undo must be left switched on for later edits, with only the old steps gone.
        QVERIFY(target.isUndoRedoEnabled());
        QVERIFY(!target.isUndoAvailable());

        // An empty value must clear the target, not leave the former text in place.
        LMRichText().applyTo(target);
        QVERIFY(target.isEmpty());
        QVERIFY(LMRichText::fromDocument(target).isEmpty());
    }

    void differencesAreSeen()
    {
        const auto doc = styledDocument();
        const LMRichText rich = LMRichText::fromDocument(*doc);

        QTextCursor cursor(doc.get());
        // Selects positions 1 to 3, the "um" of "Summer ", so the bold run splits into "S", "um"
        // and "mer ". The text stays equal while the formats differ.
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        QTextCharFormat green;
        green.setForeground(QColor(0, 255, 0, 255));
        cursor.mergeCharFormat(green);
        QVERIFY(LMRichText::fromDocument(*doc) != rich);
        QCOMPARE(LMRichText::fromDocument(*doc).plainText(), rich.plainText());

        // The blocks are the same here, so only the default font can make the values unequal.
        LMRichText otherFont = rich;
        otherFont.setDefaultFont(QFont(QStringLiteral("DejaVu Serif")));
        QVERIFY(otherFont != rich);
    }

    void adjacentEqualRunsJoin()
    {
        QTextCharFormat format;
        format.setFontItalic(true);
        LMRichText split;
        split.appendFragment(QStringLiteral("ab"), format);
        // An empty run in another format must leave no trace, or it would keep "ab" and "cd" from
        // joining.
        split.appendFragment(QString(), QTextCharFormat());
        split.appendFragment(QStringLiteral("cd"), format);
        LMRichText whole;
        whole.appendFragment(QStringLiteral("abcd"), format);
        QVERIFY(split == whole);
        QCOMPARE(split.blocks().first().fragments.size(), 1);
    }

    void aCopyBuildsItsDocumentOnAnotherThread()
    {
        const auto doc = styledDocument();
        const LMRichText rich = LMRichText::fromDocument(*doc);
        const QString html = doc->toHtml();
        // The lambda owns a copy of the value, and the document is created, read and destroyed on
        // the worker thread. A QTextDocument is a QObject tied to the thread that made it, so only
        // the HTML string crosses back. result() waits for it.
        const QString builtThere = QtConcurrent::run([copy = rich] {
            return copy.toDocument()->toHtml();
        }).result();
        QCOMPARE(builtThere, html);
    }
};

LM_REGISTER_TEST(TestRichText);
#include "tst_richtext.moc"
