#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QDir>
#include <QMimeData>
#include <QScrollBar>
#include <QUndoStack>
#include <cmath>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

using namespace LMCanvasFixture;

// The Delete and arrow keys, the new text made from the keyboard, and files dropped on the canvas.
class TestCanvasKeysDrops : public QObject
{
    Q_OBJECT

    struct KeyFixture {
        explicit KeyFixture(const QString &photoPath)
            : controller(QSize(800, 600))
        {
            photo = controller.showFitted(photoPath);
            QTextCursor(text->textStorage()).insertText(QStringLiteral("Tessivo"));
            text->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
            picture->setWaterInPhotoRect(QRectF(500, 300, 100, 100));
            LMPhotoItemTestPeer::setArrWaterObj(*photo, {text, picture});
            controller.m_commands.clear();
        }
        LMWaterEffectView &canvas() { return controller.canvas(); }
        // Whether the canvas kept the key from its parent.
        bool sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
        {
            QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
            QApplication::sendEvent(&canvas(), &press);
            return press.isAccepted();
        }
        void releaseKey(Qt::Key key, bool autoRepeat = false)
        {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(&canvas(), &release);
        }
        // Pressed and let go.
        void tapKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            sendKey(key, modifiers);
            releaseKey(key);
        }
        QUndoStack &undo() { return *controller.m_document.undoStack(); }

        LMFakeCanvasController controller;
        std::shared_ptr<LMImageItemDataItem> photo;
        std::shared_ptr<LMTextWatermarkItem> text = std::make_shared<LMTextWatermarkItem>();
        std::shared_ptr<LMImageWatermarkItem> picture = std::make_shared<LMImageWatermarkItem>();
    };

    static Qt::DropAction offeredFor(LMWaterEffectView &canvas, const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &enter);
        return enter.isAccepted() ? enter.dropAction() : Qt::IgnoreAction;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoPath = writePhoto(m_dir, QStringLiteral("keys.png"), QSize(800, 600));
        QVERIFY(!m_photoPath.isEmpty());
    }

    void eraseKeyRemovesThePickedWatermark_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPointF>("pick");
        QTest::addColumn<QString>("command");
        QTest::newRow("Delete, text") << int(Qt::Key_Delete) << QPointF(200, 150) << "textwatermarkReset";
        QTest::newRow("Backspace, text") << int(Qt::Key_Backspace) << QPointF(200, 150) << "textwatermarkReset";
        QTest::newRow("Delete, picture") << int(Qt::Key_Delete) << QPointF(550, 350) << "imagewatermarkReset";
        QTest::newRow("Backspace, picture") << int(Qt::Key_Backspace) << QPointF(550, 350) << "imagewatermarkReset";
    }
    void eraseKeyRemovesThePickedWatermark()
    {
        QFETCH(int, key);
        QFETCH(QPointF, pick);
        QFETCH(QString, command);

        KeyFixture f(m_photoPath);
        click(f.canvas(), pick);
        const std::shared_ptr<LMWatermarkBaseItem> picked = f.photo->arrWaterObj().last();
        f.canvas().editTool().setHoveredIndex(1);
        QVERIFY(f.sendKey(Qt::Key(key)));
        QCOMPARE(f.photo->arrWaterObj().size(), 1);
        QVERIFY(!f.photo->arrWaterObj().contains(picked));
        QCOMPARE(f.canvas().pickedIndex(), -1);
        QCOMPARE(f.canvas().editTool().hoveredIndex(), -1);
        QCOMPARE(f.controller.m_commands, QStringList{command});
    }

    void otherKeysAndNothingPickedChangeNothing()
    {
        KeyFixture f(m_photoPath);
        QVERIFY(f.sendKey(Qt::Key_Delete)); // nothing picked
        click(f.canvas(), QPointF(200, 150));
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_PageUp, Qt::Key_Return})
            QVERIFY2(f.sendKey(key), "no key goes on to the parent");
        QCOMPARE(f.photo->arrWaterObj().size(), 2);
        QCOMPARE(f.canvas().pickedIndex(), 1);
        QCOMPARE(f.controller.m_commands, QStringList());
    }

    // An arrow key moves the picked watermark by one point, ten with Shift; with another
    // modifier it does nothing.
    void arrowKeysMoveThePick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPointF(-1, 0);
        QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPointF(1, 0);
        QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QPointF(0, 1);
        QTest::newRow("down, on the keypad") << int(Qt::Key_Down) << int(Qt::KeypadModifier) << QPointF(0, -1);
        QTest::newRow("Shift+left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << QPointF(-10, 0);
        QTest::newRow("Shift+up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QPointF(0, 10);
        QTest::newRow("Ctrl+left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << QPointF(0, 0);
    }
    void arrowKeysMoveThePick()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, moved);
        KeyFixture f(m_photoPath);
        click(f.canvas(), QPointF(550, 350));
        const QRectF before = f.canvas().watermarkInViewRect(1);
        QVERIFY(f.sendKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(f.canvas().watermarkInViewRect(1), before.translated(moved));
        QCOMPARE(f.canvas().pickedIndex(), 1);
        QCOMPARE(f.controller.m_commands, QStringList());
        // Nothing picked: nothing moves.
        f.canvas().editingContext()->setPickedWatermarkIndex(-1);
        const QRectF after = f.canvas().watermarkInViewRect(1);
        f.sendKey(Qt::Key_Right);
        QCOMPARE(f.canvas().watermarkInViewRect(1), after);
    }

    // A run of arrow presses is one step; it ends when the keys were let go for the pause,
    // another key came, or a press; a key held down (auto-repeat) keeps it going.
    void arrowRunIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("steps");
        QTest::newRow("held, auto-repeating") << "held" << 1;
        QTest::newRow("tapped, within the pause") << "tapped" << 1;
        QTest::newRow("tapped, after the pause") << "pause" << 2;
        QTest::newRow("another key between") << "key" << 2;
        QTest::newRow("a press between") << "press" << 2;
    }
    void arrowRunIsOneUndoStep()
    {
        QFETCH(QString, between);
        QFETCH(int, steps);
        KeyFixture f(m_photoPath);
        click(f.canvas(), QPointF(550, 350));
        f.undo().clear();
        const QRectF start = f.canvas().watermarkInViewRect(1);
        if (between == QLatin1String("held")) {
            f.sendKey(Qt::Key_Right);
            for (int i = 0; i < 4; ++i) {
                f.releaseKey(Qt::Key_Right, true);
                f.sendKey(Qt::Key_Right, Qt::NoModifier, true);
            }
            f.releaseKey(Qt::Key_Right);
        } else {
            f.tapKey(Qt::Key_Right);
            f.tapKey(Qt::Key_Right);
            if (between == QLatin1String("pause"))
                QTest::qWait(LMCanvasEditTool::kArrowRunPauseMs + 100);
            else if (between == QLatin1String("key"))
                f.tapKey(Qt::Key_A);
            else if (between == QLatin1String("press"))
                click(f.canvas(), QPointF(550, 350));
            f.tapKey(Qt::Key_Right);
            f.tapKey(Qt::Key_Right);
            f.tapKey(Qt::Key_Up, Qt::ShiftModifier);
        }
        const QRectF end = f.canvas().watermarkInViewRect(1);
        QCOMPARE(end.topLeft() - start.topLeft(),
                 between == QLatin1String("held") ? QPointF(5, 0) : QPointF(4, 10));
        QCOMPARE(f.undo().count(), steps);
        QCOMPARE(f.undo().text(0), QStringLiteral("Move"));
        while (f.undo().canUndo())
            f.undo().undo();
        QCOMPARE(f.picture->waterInPhotoRect(), QRectF(500, 300, 100, 100));
    }

    // The keyboard's way to a new text: a frame in the middle of the photo's part in view,
    // typed into at once; Escape leaves the typed text picked for the arrow keys.
    void newTextInTheMiddleIsTypedAndMoved_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("scrolled");
        QTest::newRow("whole photo in view") << 1.0 << QPoint(0, 0);
        QTest::newRow("zoomed in and scrolled") << 2.0 << QPoint(300, 100);
    }
    void newTextInTheMiddleIsTypedAndMoved()
    {
        QFETCH(double, scale);
        QFETCH(QPoint, scrolled);
        KeyFixture f(m_photoPath);
        f.photo->setIsAdaptViewFrame(false);
        f.photo->setImageScaleValue(scale);
        f.canvas().setViewFrame();
        f.controller.scrollArea().horizontalScrollBar()->setValue(scrolled.x());
        f.controller.scrollArea().verticalScrollBar()->setValue(scrolled.y());
        f.canvas().window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        f.undo().clear();
        f.controller.m_commands.clear();

        QVERIFY(f.canvas().editTool().createTextInMiddle());
        QVERIFY(f.canvas().textView());
        QVERIFY(f.canvas().textView()->hasFocus());
        QCOMPARE(f.photo->arrWaterObj().size(), 3);
        QCOMPARE(f.canvas().pickedIndex(), 2);
        QCOMPARE(f.controller.m_commands, QStringList{QStringLiteral("isNeedSaveYES")});
        // Centred in the part of the canvas the scroll area shows (widget rows run downward).
        const QRectF frame = f.canvas().watermarkInViewRect(2);
        const QPointF shownCentre(scrolled.x() + 400.0, f.canvas().height() - scrolled.y() - 300.0);
        QVERIFY2(std::abs(frame.center().x() - shownCentre.x()) < 1.0, qPrintable(QString::number(frame.center().x())));
        QVERIFY2(std::abs(frame.center().y() - shownCentre.y()) < 12.0, qPrintable(QString::number(frame.center().y())));
        QCOMPARE(frame.width(), 800.0 / 3.0);

        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Hi"));
        QTest::keyClick(f.canvas().textView(), Qt::Key_Escape);
        QVERIFY(!f.canvas().textView());
        auto *text = dynamic_cast<LMTextWatermarkItem *>(f.photo->arrWaterObj().at(2).get());
        QVERIFY(text);
        QCOMPARE(text->textStorage()->toPlainText(), QStringLiteral("Hi"));
        QCOMPARE(f.canvas().pickedIndex(), 2);
        QVERIFY(f.canvas().hasFocus());
        QCOMPARE(f.controller.m_refreshed.last(), 2);

        const QRectF typed = f.canvas().watermarkInViewRect(2);
        QTest::keyClick(&f.canvas(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(f.canvas().watermarkInViewRect(2), typed.translated(-10, 0));
        // New text, typing, move.
        QCOMPARE(f.undo().count(), 3);
    }

    // Escape on a text left empty takes it out, as a press would; nothing stays picked.
    void escapeOnAnEmptyNewTextRemovesIt()
    {
        KeyFixture f(m_photoPath);
        f.canvas().window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        QVERIFY(f.canvas().editTool().createTextInMiddle());
        QTest::keyClick(f.canvas().textView(), Qt::Key_Escape);
        QCOMPARE(f.photo->arrWaterObj().size(), 2);
        QCOMPARE(f.canvas().pickedIndex(), -1);
        QCOMPARE(f.controller.m_refreshed.last(), -1);
    }

    void noNewTextWithoutAPhoto()
    {
        LMFakeCanvasController controller(QSize(200, 100));
        QVERIFY(!controller.canvas().editTool().createTextInMiddle());
        QVERIFY(!controller.canvas().textView());
    }

    void dropOffersCopyForPhotos_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("offered");
        QTest::newRow("one JPEG") << QStringList{"a.jpg"} << true;
        QTest::newRow("a folder with only a sub-folder of photos") << QStringList{"outer"} << false;
        QTest::newRow("a folder with a photo in it") << QStringList{"outer/inner"} << true;
        QTest::newRow("a text file with a PNG") << QStringList{"notes.txt", "b.PNG"} << true;
        QTest::newRow("a text file alone") << QStringList{"notes.txt"} << false;
    }
    void dropOffersCopyForPhotos()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, offered);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("outer/inner")));
        QVERIFY(!writePhoto(dir, QStringLiteral("outer/inner/deep.jpg"), QSize(4, 4)).isEmpty());
        QVERIFY(!writePhoto(dir, QStringLiteral("a.jpg"), QSize(4, 4)).isEmpty());
        QVERIFY(!writePhoto(dir, QStringLiteral("b.PNG"), QSize(4, 4)).isEmpty());
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("text") == 4);
        notes.close();

        LMFakeCanvasController controller(QSize(200, 100));
        QStringList paths;
        for (const QString &name : names)
            paths.append(dir.filePath(name));
        QCOMPARE(offeredFor(controller.canvas(), paths), offered ? Qt::CopyAction : Qt::IgnoreAction);
    }

    void dropHandsThePathsToTheController()
    {
        LMFakeCanvasController controller(QSize(200, 100));
        const QStringList paths{m_photoPath, m_dir.filePath(QStringLiteral("missing.txt"))};
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1])});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the widget: the application's delivery of a drop wants a drag under way.
        static_cast<QObject &>(controller.canvas()).event(&drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(controller.m_imported, QList<QStringList>{paths});

        QMimeData empty;
        QDropEvent none(QPointF(10, 10), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject &>(controller.canvas()).event(&none);
        QVERIFY(none.isAccepted()); // answered yes, nothing imported
        QCOMPARE(controller.m_imported.size(), 1);
    }

private:
    QTemporaryDir m_dir;
    QString m_photoPath;
};

LM_REGISTER_TEST(TestCanvasKeysDrops);
#include "tst_canvaskeysdrops.moc"
