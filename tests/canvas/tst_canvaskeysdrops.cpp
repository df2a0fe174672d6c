#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QDir>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

using namespace LMCanvasFixture;

// The Delete key and files dropped on the canvas.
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
        bool sendKey(Qt::Key key)
        {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&canvas(), &press);
            return press.isAccepted();
        }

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
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Left, Qt::Key_Return})
            QVERIFY2(f.sendKey(key), "no key goes on to the parent");
        QCOMPARE(f.photo->arrWaterObj().size(), 2);
        QCOMPARE(f.canvas().pickedIndex(), 1);
        QCOMPARE(f.controller.m_commands, QStringList());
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
