#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoSnapshot.h"
#include "LMRichText.h"
#include "LMTestRegistry.h"
#include "LMTextEditingView.h"
#include "LMTextLayout.h"
#include "LMTextWatermarkItem.h"

#include <QGraphicsTextItem>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using namespace LMCanvasFixture;

namespace {

struct EditorFixture {
    EditorFixture(const QString &photoPath, const QSize &visible = QSize(800, 600))
        : controller(visible)
    {
        photo = controller.showFitted(photoPath);
        canvas().window()->activateWindow();
    }
    LMWaterEffectView &canvas() { return controller.canvas(); }
    LMTextEditingView *editor() { return qobject_cast<LMTextEditingView *>(canvas().textView()); }
    std::shared_ptr<LMTextWatermarkItem> addText(const QRectF &rect, const QString &content, double degree = 0.0)
    {
        auto text = std::make_shared<LMTextWatermarkItem>();
        QTextCursor(text->textStorage()).insertText(content);
        text->setWaterInPhotoRect(rect);
        text->setPhotoRotDegree(degree);
        LMPhotoItemTestPeer::setArrWaterObj(*photo, photo->arrWaterObj() + LMWatermarkList{text});
        return text;
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(editor(), Qt::Key_Return);
            else
                QTest::keyClicks(editor(), QString(c));
        }
    }

    LMFakeCanvasController controller;
    std::shared_ptr<LMImageItemDataItem> photo;
};

// Where each line of each block starts.
QList<int> lineStarts(const QTextDocument &doc)
{
    QList<int> starts;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts.append(block.position() + block.layout()->lineAt(i).textStart());
    }
    return starts;
}

} // namespace

// The in-place text editor: where it lies, how it lays out, how the watermark follows it
// and how editing ends.
class TestTextEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoPath = writePhoto(m_dir, QStringLiteral("text.png"), QSize(800, 600));
        QVERIFY(!m_photoPath.isEmpty());
    }

    void doubleClickOnPictureOpensNoEditor()
    {
        EditorFixture f(m_photoPath);
        auto picture = std::make_shared<LMImageWatermarkItem>();
        picture->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
        LMPhotoItemTestPeer::setArrWaterObj(*f.photo, {picture});
        doubleClick(f.canvas(), QPointF(200, 150));
        QCOMPARE(f.canvas().textView(), nullptr);
        QCOMPARE(f.canvas().noShowTextWaterIndex(), -1);
        QCOMPARE(f.canvas().pickedIndex(), 0);
    }

    void doubleClickOpensEditorOverUnrotatedRect()
    {
        EditorFixture f(m_photoPath);
        const auto text = f.addText(QRectF(100, 100, 200, 100), QStringLiteral("Tessivo"), 30.0);
        f.controller.m_commands.clear();
        doubleClick(f.canvas(), QPointF(200, 150));

        LMTextEditingView *editor = f.editor();
        QVERIFY(editor);
        QCOMPARE(editor->frame(), QRectF(100, 100, 200, 100));
        QCOMPARE(editor->geometry(), QRect(100, 400, 200, 100)); // y down from the canvas's top
        QVERIFY(editor->hasFocus());
        // A copy of the watermark's text, committed through the document.
        QVERIFY(editor->textItem()->document() != text->textStorage());
        QCOMPARE(editor->textItem()->document()->toPlainText(), QStringLiteral("Tessivo"));
        const QTextCursor cursor = editor->textItem()->textCursor();
        QCOMPARE(cursor.selectionStart(), 0);
        QCOMPARE(cursor.selectionEnd(), 7);
        QCOMPARE(editor->backgroundBrush().style(), Qt::NoBrush);
        QVERIFY(!editor->viewport()->autoFillBackground());
        QCOMPARE(f.canvas().noShowTextWaterIndex(), 0);
        QCOMPARE(f.controller.m_commands, QStringList{QStringLiteral("textwatermarkParaCtrDisable")});

        // Typing replaces the selected text in the watermark itself.
        f.type(QStringLiteral("Lumo"));
        QCOMPARE(text->textStorage()->toPlainText(), QStringLiteral("Lumo"));
    }

    // The editor's menu inserts a token at the cursor; the canvas shows it filled in for
    // the shown photo once typing ends.
    void tokenMenuInsertsAtTheCursor()
    {
        EditorFixture f(m_photoPath);
        const auto text = f.addText(QRectF(100, 100, 300, 100), QStringLiteral("Tessivo"), 30.0);
        doubleClick(f.canvas(), QPointF(200, 150));
        LMTextEditingView *editor = f.editor();
        QVERIFY(editor);
        QTextCursor cursor = editor->textItem()->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->textItem()->setTextCursor(cursor);
        const std::unique_ptr<QMenu> menu(editor->makeTokenMenu(nullptr));
        QMenu *tokens = menu->actions().value(0)->menu();
        QVERIFY(tokens);
        QAction *width = nullptr;
        for (QAction *item : tokens->actions())
            if (item->text() == QStringLiteral("{width}"))
                width = item;
        QVERIFY(width);
        width->trigger();
        QCOMPARE(text->textStorage()->toPlainText(), QStringLiteral("Tessivo{width}"));
        QCOMPARE(f.photo->snapshotForSave().markTexts(), QStringList{QStringLiteral("Tessivo800")});
    }

    void editorFontAndWidthFollowTheScale_data()
    {
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<double>("viewWidth");
        QTest::addColumn<double>("fontSize");

        // Fitted into 800 x 600, each gives its scale; the watermark is 200 photo units wide.
        QTest::newRow("scale 0.5") << QSize(1600, 1200) << 100.0 << 24.0;
        QTest::newRow("scale 2: the least size") << QSize(400, 300) << 400.0 << 9.0;
        QTest::newRow("scale 0.1: the largest size") << QSize(8000, 6000) << 20.0 << 72.0;
    }
    void editorFontAndWidthFollowTheScale()
    {
        QFETCH(QSize, photoSize);
        QFETCH(double, viewWidth);
        QFETCH(double, fontSize);

        const QString path = writePhoto(m_dir, QStringLiteral("scaled.png"), photoSize);
        EditorFixture f(path);
        const double scale = viewWidth / 200.0;
        f.addText(QRectF(100, 100, 200, 200), QString());
        QCOMPARE(f.canvas().watermarkInViewRect(0).width(), viewWidth);
        f.canvas().editingContext()->setPickedWatermarkIndex(0);
        const std::unique_ptr<LMTextEditingView> editor(
            f.canvas().editTool().typing().newEditingViewWithWaterRect(f.canvas().watermarkInViewRect(0)));
        QVERIFY(editor);
        QCOMPARE(editor->editorFont().pointSizeF(), fontSize);
        QCOMPARE(editor->textItem()->textWidth(), 200.0);
        QCOMPARE(editor->transform(), QTransform::fromScale(scale, scale));

        // Text typed into the empty watermark takes that size.
        QTextCursor cursor = editor->textItem()->textCursor();
        cursor.insertText(QStringLiteral("a"));
        QCOMPARE(editor->text()->begin().begin().fragment().charFormat().fontPointSize(), fontSize);
    }

    // Once taller than the rubber band, the watermark reaches 4 below the editor.
    void watermarkFollowsTheGrowingEditor()
    {
        EditorFixture f(m_photoPath);
        drag(f.canvas(), QPointF(100, 300), {QPointF(300, 260)});
        LMTextEditingView *editor = f.editor();
        QVERIFY(editor);
        QCOMPARE(editor->frame(), QRectF(100, 260, 200, 40));

        f.type(QStringLiteral("a"));
        QVERIFY(editor->frame().height() < 40.0);
        QCOMPARE(editor->frame().top(), 260.0 + 40.0 - editor->frame().height()); // y up: the top edge stays
        QCOMPARE(f.canvas().watermarkInViewRect(0), editor->frame());

        f.type(QStringLiteral("\nb\nc\nd"));
        const QRectF frame = editor->frame();
        QVERIFY(frame.height() > 40.0);
        QCOMPARE(frame.y() + frame.height(), 300.0);
        QCOMPARE(f.canvas().watermarkInViewRect(0), QRectF(frame.x(), frame.y() - 4, frame.width(), frame.height() + 4));
    }

    void erasedTextGoesAtTheNextPressOnly()
    {
        EditorFixture f(m_photoPath);
        f.controller.addAndSelect(m_photoPath);
        f.controller.select(0);
        const auto left = f.addText(QRectF(100, 100, 200, 100), QStringLiteral("Tessivo"));
        doubleClick(f.canvas(), QPointF(200, 150));
        QTest::keyClick(f.editor(), Qt::Key_Backspace); // the whole text is selected
        QVERIFY(left->textStorage()->isEmpty());
        f.controller.select(1);
        f.controller.select(0);
        QCOMPARE(f.photo->arrWaterObj(), LMWatermarkList{left}); // another photo: the empty entry stays

        const auto erased = f.addText(QRectF(400, 300, 200, 100), QStringLiteral("Lumora"));
        doubleClick(f.canvas(), QPointF(500, 350));
        QTest::keyClick(f.editor(), Qt::Key_Delete);
        click(f.canvas(), QPointF(700, 550));
        QCOMPARE(f.photo->arrWaterObj(), LMWatermarkList{left}); // a press elsewhere removes it
        QCOMPARE(f.canvas().textView(), nullptr);
        QCOMPARE(f.canvas().pickedIndex(), -1);
    }

    // Dead keys, compose and CJK input arrive as input-method events, as in any text field.
    void composedInputReachesTheWatermark()
    {
        EditorFixture f(m_photoPath);
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        const auto text = f.addText(QRectF(100, 100, 200, 100), QStringLiteral("Tessivo"));
        doubleClick(f.canvas(), QPointF(200, 150));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && (focused == f.editor() || f.editor()->isAncestorOf(focused)));
        QVERIFY(focused->testAttribute(Qt::WA_InputMethodEnabled));

        QInputMethodEvent preedit(QStringLiteral("´"), {});
        QApplication::sendEvent(focused, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("é日本"));
        QApplication::sendEvent(focused, &commit);
        QCOMPARE(text->textStorage()->toPlainText(), QStringLiteral("é日本"));
    }

    // Stopping ends the editor, hands the keys back and gives the text back to the photo.
    void stopEditingEndsInOrder()
    {
        EditorFixture f(m_photoPath);
        const auto text = f.addText(QRectF(100, 100, 200, 100), QStringLiteral("Tessivo"));
        doubleClick(f.canvas(), QPointF(200, 150));
        QPointer<LMTextEditingView> editor = f.editor();
        QVERIFY(editor && editor->hasFocus());
        const quint64 revision = f.photo->revision();

        f.canvas().stopEditing();
        QCOMPARE(f.canvas().textView(), nullptr);
        QCOMPARE(f.canvas().noShowTextWaterIndex(), -1);
        QCOMPARE(f.canvas().pickedIndex(), -1);
        QVERIFY(f.canvas().hasFocus());
        QCOMPARE(f.photo->revision(), revision); // nothing typed: nothing changed, no step
        QCOMPARE(f.controller.m_document.undoStack()->count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
        QCOMPARE(text->textStorage()->toPlainText(), QStringLiteral("Tessivo")); // the document outlives the editor
    }

    // Lines break where the composition breaks them.
    // Text typed without a colour of its own shows black, as it is composed, whatever the
    // palette: a light text colour of the palette cannot be read on a light photo while typing.
    void typedTextShowsInTheComposedColour()
    {
        const QPalette oldPalette = QApplication::palette();
        QPalette light = oldPalette;
        light.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(light);
        const auto restore = qScopeGuard([&] { QApplication::setPalette(oldPalette); });

        EditorFixture f(writePhoto(m_dir, QStringLiteral("white.png"), QSize(800, 600), Qt::white));
        drag(f.canvas(), QPointF(100, 300), {QPointF(500, 260)});
        QVERIFY(f.editor());
        f.type(QStringLiteral("WWWW"));
        // Inside the frame the canvas draws around the edited text.
        const QImage shown = grabShown(f.canvas()).copy(f.editor()->geometry().adjusted(3, 3, -3, -3));
        // More dark pixels than the text cursor alone has.
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 64 ? 1 : 0;
        }
        QVERIFY2(dark > 4 * shown.height(), qPrintable(QStringLiteral("%1 dark pixels").arg(dark)));
    }

    void typedAndComposedTextBreakAlike_data()
    {
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<QString>("typed");
        QTest::newRow("scale 1") << QSize(800, 600) << QStringLiteral("Stamped in a batch, the photos keep their names");
        QTest::newRow("scale 0.5, two paragraphs")
            << QSize(1600, 1200) << QStringLiteral("Watermarks for every photo\nof the afternoon walk by the river");
    }
    void typedAndComposedTextBreakAlike()
    {
        QFETCH(QSize, photoSize);
        QFETCH(QString, typed);

        EditorFixture f(writePhoto(m_dir, QStringLiteral("wrap.png"), photoSize));
        drag(f.canvas(), QPointF(100, 300), {QPointF(190, 260)});
        QVERIFY(f.editor());
        f.type(typed);
        const auto *text = dynamic_cast<LMTextWatermarkItem *>(f.photo->arrWaterObj().at(0).get());
        QCOMPARE(text->textStorage()->toPlainText(), typed);
        const QList<int> edited = lineStarts(*f.editor()->text());
        QVERIFY2(edited.size() > typed.count(QLatin1Char('\n')) + 1, "the text must wrap");

        const std::unique_ptr<QTextDocument> composed = LMRichText::fromDocument(*text->textStorage()).toDocument();
        const LMTextLayout layout(*composed, text->waterInPhotoRect().width(), 1e7);
        QVERIFY(!layout.isEmpty());
        QCOMPARE(lineStarts(*composed), edited);
    }

private:
    QTemporaryDir m_dir;
    QString m_photoPath;
};

LM_REGISTER_TEST(TestTextEditing);
#include "tst_textediting.moc"
