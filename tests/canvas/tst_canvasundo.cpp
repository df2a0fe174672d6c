#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMRichText.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTestRegistry.h"
#include "LMTextEditingView.h"
#include "LMTextWatermarkItem.h"

#include <QAction>
#include <QGraphicsTextItem>
#include <QTest>
#include <QTextCursor>

using namespace LMCanvasFixture;

namespace {

// What an undo must give back exactly: the list in order, each entry's rectangle, angle
// and text.
struct Entry {
    std::shared_ptr<LMWatermarkBaseItem> item;
    QRectF rect;
    double degree = 0.0;
    std::optional<LMRichText> text;
    bool operator==(const Entry &other) const
    {
        return item == other.item && rect == other.rect && degree == other.degree && text == other.text;
    }
};

QList<Entry> stateOf(const LMImageItemDataItem &photo)
{
    QList<Entry> state;
    for (const std::shared_ptr<LMWatermarkBaseItem> &item : photo.arrWaterObj()) {
        Entry entry{item, item->waterInPhotoRect(), item->photoRotDegree(), std::nullopt};
        if (const auto *text = dynamic_cast<const LMTextWatermarkItem *>(item.get()))
            entry.text = LMRichText::fromDocument(*text->textStorage());
        state.append(entry);
    }
    return state;
}

// An 800 x 600 photo in 800 x 600 (view space is photo space) holding a picture under a
// text: [picture (500, 300, 100, 100), text (100, 100, 200, 100) "Tessivo"].
struct UndoFixture {
    explicit UndoFixture(const QString &photoPath)
        : controller(QSize(800, 600))
    {
        photo = controller.showFitted(photoPath);
        picture->setWaterInPhotoRect(QRectF(500, 300, 100, 100));
        QTextCursor(text->textStorage()).insertText(QStringLiteral("Tessivo"));
        text->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
        LMPhotoItemTestPeer::setArrWaterObj(*photo, {picture, text});
        canvas().window()->activateWindow();
    }
    LMWaterEffectView &canvas() { return controller.canvas(); }
    QUndoStack &stack() { return *controller.m_document.undoStack(); }

    LMFakeCanvasController controller;
    std::shared_ptr<LMImageItemDataItem> photo;
    std::shared_ptr<LMImageWatermarkItem> picture = std::make_shared<LMImageWatermarkItem>();
    std::shared_ptr<LMTextWatermarkItem> text = std::make_shared<LMTextWatermarkItem>();
};

} // namespace

// Each gesture on the canvas is one undo step that gives back exactly what it changed.
class TestCanvasUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoPath = writePhoto(m_dir, QStringLiteral("undo.png"), QSize(800, 600));
        QVERIFY(!m_photoPath.isEmpty());
    }

    void gestureIsOneStepUndoneExactly_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("undoText");
        QTest::newRow("move of the lower one, raised, in 30 events") << "move" << "Undo Move";
        QTest::newRow("corner resize") << "corner" << "Undo Resize";
        QTest::newRow("rotate") << "rotate" << "Undo Rotate";
        QTest::newRow("rubber-band text") << "rubber band" << "Undo New Text";
        QTest::newRow("delete") << "delete" << "Undo Delete";
        QTest::newRow("typing, the editor grown") << "typing" << "Undo Typing";
    }
    void gestureIsOneStepUndoneExactly()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, undoText);

        UndoFixture f(m_photoPath);
        LMWaterEffectView &canvas = f.canvas();
        const QList<Entry> before = stateOf(*f.photo);
        if (gesture == "move") {
            drag(canvas, QPointF(550, 350), steps({550, 350}, {400, 420}, 30));
        } else if (gesture == "corner") {
            drag(canvas, QPointF(300, 200), steps({300, 200}, {350, 260}, 5));
        } else if (gesture == "rotate") {
            drag(canvas, QPointF(200, 209), steps({200, 209}, {300, 180}, 5));
        } else if (gesture == "rubber band") {
            drag(canvas, QPointF(100, 500), steps({100, 500}, {300, 450}, 5));
            QVERIFY(canvas.textView());
        } else if (gesture == "delete") {
            click(canvas, QPointF(200, 150));
            QTest::keyClick(&canvas, Qt::Key_Delete);
        } else if (gesture == "typing") {
            doubleClick(canvas, QPointF(200, 150));
            QVERIFY(canvas.textView());
            QTest::keyClicks(canvas.textView(), QStringLiteral("Lumora"));
            QTest::keyClick(canvas.textView(), Qt::Key_Return);
            QTest::keyClicks(canvas.textView(), QStringLiteral("photos"));
            click(canvas, QPointF(700, 50)); // ends editing
        }
        const QList<Entry> after = stateOf(*f.photo);
        QVERIFY(after != before);
        QCOMPARE(f.stack().count(), 1);
        const std::unique_ptr<QAction> undo(f.stack().createUndoAction(nullptr));
        QCOMPARE(undo->text(), undoText);

        f.stack().undo();
        QCOMPARE(canvas.textView(), nullptr);
        QCOMPARE(canvas.pickedIndex(), -1);
        QVERIFY(stateOf(*f.photo) == before);
        f.stack().redo();
        QVERIFY(stateOf(*f.photo) == after);
    }

    // The editor keeps its own undo while open; the typing becomes a step when it ends.
    void typingUndoesInTheEditorFirst()
    {
        UndoFixture f(m_photoPath);
        QWidget *window = f.canvas().window();
        QAction *undo = f.stack().createUndoAction(window);
        undo->setShortcut(QKeySequence::Undo);
        window->addAction(undo);
        doubleClick(f.canvas(), QPointF(200, 150));
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Lumora"));
        QTest::keyClick(f.canvas().textView(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f.canvas().textView()); // the window's Undo did not take the key
        QCOMPARE(f.canvas().textEditingItem()->document()->toPlainText(), QStringLiteral("Tessivo"));
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Tessivo"));
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Lumora"));
        f.canvas().stopEditing();
        QCOMPARE(f.stack().count(), 1); // the frame it followed and the text, as one step
        f.stack().undo();
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Tessivo"));
        QCOMPARE(f.text->waterInPhotoRect(), QRectF(100, 100, 200, 100));
    }

    // The editor types into a copy, yet the document reads what is typed while it is open
    // (a save in between takes it), all of it one step, and its Undo gives the text back.
    void typedTextIsTheDocumentsWhileTyping()
    {
        UndoFixture f(m_photoPath);
        doubleClick(f.canvas(), QPointF(200, 150));
        QVERIFY(f.canvas().textEditingItem()->document() != f.text->textStorage());
        const quint64 revision = f.photo->revision();
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Lum"));
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Lum"));
        QVERIFY(f.photo->revision() > revision);
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("ora"));
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Lumora"));
        QCOMPARE(f.stack().count(), 1);
        f.canvas().stopEditing();
        QCOMPARE(f.stack().count(), 1);
        f.stack().undo();
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Tessivo"));
        f.stack().redo();
        QCOMPARE(f.text->textStorage()->toPlainText(), QStringLiteral("Lumora"));
    }

    // Another command changing the edited text while the editor stays open: typing
    // committed before it, each undoes its own part.
    void typingAroundAnotherTextCommand()
    {
        UndoFixture f(m_photoPath);
        doubleClick(f.canvas(), QPointF(200, 150));
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Lumora"));
        LMRichText other;
        other.appendFragment(QStringLiteral("Other"), QTextCharFormat());
        f.stack().push(new LMSetWatermarkValueCommand(f.controller.m_document, f.photo, 1,
                                                      LMSetWatermarkValueCommand::Property::Text, other));
        QCOMPARE(f.canvas().textEditingItem()->document()->toPlainText(), QStringLiteral("Other"));
        QTextCursor end(f.canvas().textEditingItem()->document());
        end.movePosition(QTextCursor::End);
        f.canvas().textEditingItem()->setTextCursor(end);
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("!"));
        f.canvas().stopEditing();

        QCOMPARE(f.stack().count(), 3);
        const auto plain = [&] { return f.text->textStorage()->toPlainText(); };
        QCOMPARE(plain(), QStringLiteral("Other!"));
        f.stack().undo();
        QCOMPARE(plain(), QStringLiteral("Other"));
        f.stack().undo();
        QCOMPARE(plain(), QStringLiteral("Lumora"));
        f.stack().undo();
        QCOMPARE(plain(), QStringLiteral("Tessivo"));
    }

    // A step belongs to its photo: undone from another photo, it changes and shows its own.
    void undoAfterSwitchingPhotosActsOnTheFirst()
    {
        UndoFixture f(m_photoPath);
        const auto second = f.controller.showFitted(m_photoPath);
        auto other = std::make_shared<LMTextWatermarkItem>();
        QTextCursor(other->textStorage()).insertText(QStringLiteral("Other"));
        other->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
        LMPhotoItemTestPeer::setArrWaterObj(*second, {other});
        f.controller.select(0);

        drag(f.canvas(), QPointF(200, 150), steps({200, 150}, {260, 110}, 4));
        QCOMPARE(f.text->waterInPhotoRect(), QRectF(160, 60, 200, 100));
        f.controller.select(1);
        f.stack().undo();
        QCOMPARE(f.controller.m_selected, 0);
        QCOMPARE(f.canvas().imageItemData(), f.photo);
        QCOMPARE(f.text->waterInPhotoRect(), QRectF(100, 100, 200, 100));
        QCOMPARE(other->waterInPhotoRect(), QRectF(100, 100, 200, 100));

        f.controller.select(1);
        f.stack().redo();
        QCOMPARE(f.controller.m_selected, 0);
        QCOMPARE(f.text->waterInPhotoRect(), QRectF(160, 60, 200, 100));
    }

private:
    QTemporaryDir m_dir;
    QString m_photoPath;
};

LM_REGISTER_TEST(TestCanvasUndo);
#include "tst_canvasundo.moc"
