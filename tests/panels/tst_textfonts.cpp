#include "LMPanelFixture.h"
#include "LMTestRegistry.h"

#include "LMFontManager.h"
#include "LMFontPanel.h"
#include "LMTextLayout.h"
#include "LMTextTabViewController.h"

#include <QColorDialog>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QLoggingCategory>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

Q_DECLARE_METATYPE(LMFontConversion)

namespace {

const QString kSans = QStringLiteral("DejaVu Sans");
const QString kSerif = QStringLiteral("DejaVu Serif");
const QString kMono = QStringLiteral("DejaVu Sans Mono");

QTextCharFormat runFormat(const QString &family, double size)
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(size);
    return format;
}

} // namespace

namespace TextFontsTest {
struct Run {
    QString text;
    QString family;
    double size;
};
inline bool operator==(const Run &a, const Run &b)
{
    return a.text == b.text && a.family == b.family && a.size == b.size;
}
inline char *toString(const Run &run)
{
    return QTest::toString(QStringLiteral("%1 %2 %3").arg(run.text, run.family).arg(run.size));
}
} // namespace TextFontsTest
using TextFontsTest::Run;
Q_DECLARE_METATYPE(QList<TextFontsTest::Run>)

namespace {

std::shared_ptr<LMTextWatermarkItem> textOf(const QList<Run> &runs, const QRectF &rect = QRectF(100, 400, 300, 80))
{
    auto item = std::make_shared<LMTextWatermarkItem>();
    item->setWaterInPhotoRect(rect);
    QTextCursor cursor(item->textStorage());
    for (const Run &run : runs)
        cursor.insertText(run.text, runFormat(run.family, run.size));
    return item;
}

// The runs of the text as (text, family, size).
QList<Run> runsOf(const QTextDocument &doc)
{
    QList<Run> runs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            runs.append({it.fragment().text(), format.fontFamilies().toStringList().value(0), format.fontPointSize()});
        }
    }
    return runs;
}

// Height the text needs at the width, laid out as compositing does.
qreal laidOutHeight(const QList<Run> &runs, qreal width)
{
    const auto item = textOf(runs);
    return LMTextLayout(*item->textStorage(), width, 1e7).usedHeight();
}

struct TabFixture {
    LMFakePanelController controller;
    LMTextTemplateStore templates;
    LMTextTabViewController tab{templates};
    LMFontManager &manager = LMFontManager::sharedFontManager();

    TabFixture()
    {
        tab.setDelegate(&controller);
        tab.setEditingContext(&controller.context());
        manager.setDefaultTarget(&tab);
    }
    // The panel opened over no window belongs to no one.
    ~TabFixture() { delete manager.fontPanel(); }
    std::shared_ptr<LMTextWatermarkItem> pickText(const std::shared_ptr<LMTextWatermarkItem> &item)
    {
        controller.setWatermarks({std::make_shared<LMImageWatermarkItem>(), item}, 1);
        return item;
    }
    // A change made in the font panel.
    void choose(const LMFontConversion &conversion) { manager.recordConversion(conversion); }
};

} // namespace


class TestTextFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!lcLMTextTabFonts().isDebugEnabled(), "the font handlers are quiet by default");
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.panels.textfont.debug=true"));
        const QFont placeholder = LMTextTabViewController::placeholderFont();
        QCOMPARE(LMTextTabViewController::fontName(placeholder), QString::fromLatin1(kLMDefaultFontName));
        QCOMPARE(placeholder.pointSizeF(), double(0.1f));
        // Found among the installed faces, not merely named.
        QCOMPARE(placeholder.family(), kSans);
        QCOMPARE(placeholder.weight(), QFont::Bold);
    }
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void oneRunSizeThenFamily()
    {
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tessivo", kSans, 48}}));
        QTest::ignoreMessage(QtDebugMsg, "IBAction setTextWaterFont");
        f.tab.setTextWaterFont();
        QVERIFY(!f.manager.isMultiple());
        QCOMPARE(f.manager.selectedFont().family(), kSans);
        QCOMPARE(f.manager.selectedFont().pointSizeF(), 48.0);
        QVERIFY(f.manager.fontPanel() && f.manager.fontPanel()->isVisible());
        QCOMPARE(f.manager.fontPanel()->sizeEdit()->text(), QStringLiteral("48"));

        QTest::ignoreMessage(QtDebugMsg, "oldFontSize 0.100000 --> 60.000000");
        QTest::ignoreMessage(QtDebugMsg, "oldFontName DejaVu Sans Bold --> DejaVu Sans Bold");
        QTest::ignoreMessage(QtDebugMsg, "FontSize change");
        f.choose(LMFontConversion::size(60));
        QCOMPARE(runsOf(*text->textStorage()), (QList<Run>{{"Tessivo", kSans, 60}}));

        QTest::ignoreMessage(QtDebugMsg, "fontName change");
        f.choose(LMFontConversion::family(kSerif));
        QCOMPARE(runsOf(*text->textStorage()), (QList<Run>{{"Tessivo", kSerif, 60}}));
        QCOMPARE(f.controller.undo().count(), 2);
    }

    void severalRunsKeepWhatWasNotChanged()
    {
        TabFixture f;
        const auto text = f.pickText(textOf({{"Big", kSans, 48}, {"small", kSerif, 24}}));
        f.tab.setTextWaterFont();
        QVERIFY(f.manager.isMultiple());

        f.choose(LMFontConversion::size(30));
        QCOMPARE(runsOf(*text->textStorage()), (QList<Run>{{"Big", kSans, 30}, {"small", kSerif, 30}}));
        f.controller.undo().undo();
        f.choose(LMFontConversion::family(kMono));
        QCOMPARE(runsOf(*text->textStorage()), (QList<Run>{{"Big", kMono, 48}, {"small", kMono, 24}}));
        // The placeholder's bold face stays out of a family change.
        for (QTextBlock::iterator it = text->textStorage()->begin().begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().font().weight(), QFont::Normal);
    }

    void placeholderUnchangedIsNoChange_data()
    {
        QTest::addColumn<LMFontConversion>("conversion");
        QTest::newRow("the placeholder's own face")
            << LMFontConversion::typeface(kSans, QStringLiteral("Bold"));
        QTest::newRow("the placeholder's family") << LMFontConversion::family(kSans);
        QTest::newRow("size 0.1") << LMFontConversion::size(0.1);
        QTest::newRow("size within a millionth of 0.1") << LMFontConversion::size(0.1000005);
    }
    void placeholderUnchangedIsNoChange()
    {
        QFETCH(LMFontConversion, conversion);
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tessivo", kSans, 48}}));
        const LMRichText before = LMRichText::fromDocument(*text->textStorage());
        QTest::ignoreMessage(QtDebugMsg, "FontColor");
        f.choose(conversion);
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 400, 300, 80));
        QCOMPARE(f.controller.undo().count(), 0);
    }

    void heightIsRefittedDownward_data()
    {
        QTest::addColumn<double>("size");
        QTest::newRow("taller") << 90.0;
        QTest::newRow("shorter") << 10.0;
    }
    // The width and the top edge (480) stay; undo brings text and rectangle back at once.
    void heightIsRefittedDownward()
    {
        QFETCH(double, size);
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tessivo", kSans, 30}}));
        const LMRichText before = LMRichText::fromDocument(*text->textStorage());
        f.choose(LMFontConversion::size(size));
        const qreal used = laidOutHeight({{"Tessivo", kSans, size}}, 300);
        QVERIFY(size > 30 ? used > 80 : used < 80);
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 480 - used, 300, used));

        QCOMPARE(f.controller.undo().count(), 1);
        f.controller.undo().undo();
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 400, 300, 80));
    }

    void refitWhollyBelowThePhotoIsPulledBack()
    {
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tessivo", kSans, 30}}, QRectF(100, -300, 300, 80)));
        f.choose(LMFontConversion::size(60));
        const qreal used = laidOutHeight({{"Tessivo", kSans, 60}}, 300);
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 4 - used, 300, used));
    }

    void attributesConvertEveryRun()
    {
        TabFixture f;
        const auto text = f.pickText(textOf({{"Big", kSans, 48}, {"small", kSerif, 24}}));
        QTest::ignoreMessage(QtDebugMsg, "changeAttributes");
        f.choose(LMFontConversion::textColor(QColor(200, 0, 0, 128)));
        f.choose(LMFontConversion::underline(true));
        QCOMPARE(runsOf(*text->textStorage()), (QList<Run>{{"Big", kSans, 48}, {"small", kSerif, 24}}));
        for (QTextBlock::iterator it = text->textStorage()->begin().begin(); !it.atEnd(); ++it) {
            QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(200, 0, 0, 128));
            QVERIFY(it.fragment().charFormat().fontUnderline());
        }
        // Attributes leave the rectangle alone.
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 400, 300, 80));
        QCOMPARE(f.controller.undo().count(), 2);
    }

    void changesWithoutAnEditedTextDoNothing()
    {
        TabFixture f;
        auto picture = std::make_shared<LMImageWatermarkItem>();
        f.controller.setWatermarks({picture}, 0);
        f.choose(LMFontConversion::size(60));
        f.choose(LMFontConversion::textColor(Qt::red));
        f.tab.setTextWaterFont();
        QVERIFY(!f.manager.fontPanel() || !f.manager.fontPanel()->isVisible());
        QCOMPARE(f.controller.undo().count(), 0);
    }

    // Nothing to read in an empty text: the panel opens, changes change nothing.
    void emptyText()
    {
        TabFixture f;
        const auto text = f.pickText(textOf({}));
        QVERIFY(!LMTextTabViewController::isOneRun(*text->textStorage()));
        f.tab.setTextWaterFont();
        QVERIFY(!f.manager.isMultiple());
        f.choose(LMFontConversion::size(60));
        f.choose(LMFontConversion::family(kSerif));
        f.choose(LMFontConversion::textColor(Qt::red));
        QVERIFY(text->textStorage()->isEmpty());
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 400, 300, 80));
        QCOMPARE(f.controller.undo().count(), 0);
    }

    void editorTakesChangesOnItsSelection_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<LMFontConversion>("conversion");
        QTest::addColumn<QList<Run>>("expected");
        const LMFontConversion size = LMFontConversion::size(60);
        const LMFontConversion colour = LMFontConversion::textColor(Qt::red);
        QTest::newRow("font, without the focus: each selected run converted")
            << false << size << QList<Run>{{"Te", kSans, 48}, {"ssi", kSans, 60}, {"vo", kSans, 48}};
        QTest::newRow("font, with the focus: each selected run converted")
            << true << size << QList<Run>{{"Te", kSans, 48}, {"ssi", kSans, 60}, {"vo", kSans, 48}};
        QTest::newRow("attributes, without the focus: the runs met converted whole")
            << false << colour << QList<Run>{{"Tessivo", kSans, 48}};
        QTest::newRow("attributes, with the focus: the selected characters")
            << true << colour << QList<Run>{{"Te", kSans, 48}, {"ssi", kSans, 48}, {"vo", kSans, 48}};
    }
    void editorTakesChangesOnItsSelection()
    {
        QFETCH(bool, focused);
        QFETCH(LMFontConversion, conversion);
        QFETCH(QList<Run>, expected);
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tessivo", kSans, 48}}));
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        auto *editor = new QGraphicsTextItem;
        scene.addItem(editor);
        editor->setDocument(text->textStorage());
        editor->setTextInteractionFlags(Qt::TextEditorInteraction);
        f.controller.setTextView(&view);
        if (focused) {
            view.show();
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            view.setFocus();
        }
        QCOMPARE(view.hasFocus(), focused);
        // A font the panel showed for another text is not written onto this one.
        f.manager.setSelectedFont(QFont(kSerif, 24), false);

        // An empty selection changes nothing.
        QTextCursor cursor(text->textStorage());
        cursor.setPosition(3);
        editor->setTextCursor(cursor);
        const LMRichText before = LMRichText::fromDocument(*text->textStorage());
        f.choose(conversion);
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);

        cursor.setPosition(2);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        f.choose(conversion);
        QCOMPARE(runsOf(*text->textStorage()), expected);
        // One step of the editor's own undo takes the change back; the document's stack is untouched.
        QCOMPARE(f.controller.undo().count(), 0);
        text->textStorage()->undo();
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);
    }

    void colourWindowOpensOnTheTextsColour_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QColor>("expected");
        const QColor first(200, 30, 30, 180);
        const QColor second(20, 40, 220);
        QTest::newRow("picked text: its first character") << false << 0 << 0 << first;
        QTest::newRow("editing, a selection in the second run") << true << 4 << 6 << second;
        QTest::newRow("editing, the caret in the second run") << true << 5 << 5 << second;
        QTest::newRow("editing, a selection over both runs: the first") << true << 1 << 6 << first;
    }
    // The font panel's Text Colour window opens on the colour of the text it would change,
    // whatever colour it showed before.
    void colourWindowOpensOnTheTextsColour()
    {
        QFETCH(bool, editing);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QColor, expected);
        TabFixture f;
        const auto text = f.pickText(textOf({{"Tes", kSans, 48}, {"sivo", kSans, 48}}));
        QTextCursor runs(text->textStorage());
        for (const auto &[start, end, colour] : {std::tuple(0, 3, QColor(200, 30, 30, 180)),
                                                 std::tuple(3, 7, QColor(20, 40, 220))}) {
            QTextCharFormat foreground;
            foreground.setForeground(colour);
            runs.setPosition(start);
            runs.setPosition(end, QTextCursor::KeepAnchor);
            runs.mergeCharFormat(foreground);
        }
        QGraphicsScene scene;
        QGraphicsView view(&scene);
        if (editing) {
            auto *editor = new QGraphicsTextItem;
            scene.addItem(editor);
            editor->setDocument(text->textStorage());
            QTextCursor selection(text->textStorage());
            selection.setPosition(from);
            selection.setPosition(to, QTextCursor::KeepAnchor);
            editor->setTextCursor(selection);
            f.controller.setTextView(&view);
        }
        const LMRichText before = LMRichText::fromDocument(*text->textStorage());
        f.tab.setTextWaterFont();
        LMFontPanel *panel = f.manager.fontPanel();
        QVERIFY(panel && panel->isVisible());
        QTest::mouseClick(panel->colorButton(), Qt::LeftButton);
        QVERIFY(panel->colorDialog() && panel->colorDialog()->isVisible());
        QCOMPARE(panel->colorDialog()->currentColor(), expected);
        // Opening on it changed nothing.
        QCOMPARE(f.controller.undo().count(), 0);
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);
    }
};

LM_REGISTER_TEST(TestTextFonts);
#include "tst_textfonts.moc"
