#include "LMComposeFixture.h"
#include "LMEditingContext.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoDocument.h"
#include "LMRemovePhotosCommand.h"
#include "LMTestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What is being edited follows the document: the shown photo, the pick and the typing.
class TestEditingContext : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // Two photos, the first shown with four watermarks.
    struct Fixture {
        LMPhotoDocument document;
        LMEditingContext context{document};
        std::shared_ptr<LMImageItemDataItem> shown;
        std::shared_ptr<LMImageItemDataItem> other;

        explicit Fixture(const QString &path)
        {
            shown = LMImageItemDataItem::initWithPathFile(path);
            other = LMImageItemDataItem::initWithPathFile(path);
            document.appendPhotos({shown, other});
            for (qint64 i = 0; i < 4; ++i) {
                document.insertWatermark(shown, i, std::make_shared<LMImageWatermarkItem>());
                document.insertWatermark(other, i, std::make_shared<LMImageWatermarkItem>());
            }
            context.setShownPhoto(shown);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = ComposeFixture::writePhoto(m_dir, QStringLiteral("photo.png"), QSize(64, 48));
        QVERIFY(!m_path.isEmpty());
    }

    void pickFollowsItsWatermark_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<qint64>("expected");
        // The pick is index 2 throughout.
        QTest::newRow("insert ahead") << "insert" << qint64(0) << qint64(3);
        QTest::newRow("insert at the pick") << "insert" << qint64(2) << qint64(3);
        QTest::newRow("insert after") << "insert" << qint64(3) << qint64(2);
        QTest::newRow("remove ahead") << "remove" << qint64(1) << qint64(1);
        QTest::newRow("remove the picked") << "remove" << qint64(2) << qint64(-1);
        QTest::newRow("remove after") << "remove" << qint64(3) << qint64(2);
        QTest::newRow("reorder is the mover's") << "move" << qint64(0) << qint64(2);
        QTest::newRow("another photo's change") << "other" << qint64(0) << qint64(2);
    }

    // The pick and the typing keep naming their watermark; the watermark itself gone, the
    // pick is none while the editor stays open until its owner closes it.
    void pickFollowsItsWatermark()
    {
        QFETCH(QString, change);
        QFETCH(qint64, at);
        QFETCH(qint64, expected);
        Fixture f(m_path);
        f.context.setPickedWatermarkIndex(2);
        f.context.setTextEditingIndex(2);
        const std::shared_ptr<LMWatermarkBaseItem> picked = f.context.pickedWatermark();
        QSignalSpy picks(&f.context, &LMEditingContext::pickChanged);
        if (change == "insert")
            f.document.insertWatermark(f.shown, at, std::make_shared<LMImageWatermarkItem>());
        else if (change == "remove")
            f.document.removeWatermark(f.shown, at);
        else if (change == "move")
            f.document.moveWatermark(f.shown, at, 3);
        else
            f.document.removeWatermark(f.other, at);
        QCOMPARE(f.context.pickedWatermarkIndex(), expected);
        QCOMPARE(f.context.textEditingIndex(), expected);
        QVERIFY(f.context.isTextEditing());
        QCOMPARE(picks.size(), expected == 2 ? 0 : 1);
        if (expected >= 0 && change != "move")
            QCOMPARE(f.context.pickedWatermark(), picked);
    }

    void outOfRangePicksNothing()
    {
        Fixture f(m_path);
        for (qint64 index : {-5, 5, 99}) {
            f.context.setPickedWatermarkIndex(index);
            QCOMPARE(f.context.pickedWatermarkIndex(), -1);
            QVERIFY(!f.context.pickedWatermark());
        }
        f.context.setShownPhoto(nullptr);
        f.context.setPickedWatermarkIndex(0);
        QVERIFY(!f.context.pickedWatermark());
    }

    // The index just past the end picks the watermark about to be added there; any other
    // change of the list drops that pick.
    void pickAheadOfAnInsertion()
    {
        Fixture f(m_path);
        f.context.setPickedWatermarkIndex(4);
        QCOMPARE(f.context.pickedWatermarkIndex(), 4);
        QVERIFY(!f.context.pickedWatermark());
        const auto added = std::make_shared<LMImageWatermarkItem>();
        f.document.insertWatermark(f.shown, 4, added);
        QCOMPARE(f.context.pickedWatermark(), std::static_pointer_cast<LMWatermarkBaseItem>(added));

        f.context.setPickedWatermarkIndex(5);
        f.document.setWatermarkAngle(f.shown, 0, 10.0);
        QCOMPARE(f.context.pickedWatermarkIndex(), -1);
        f.context.setPickedWatermarkIndex(5);
        f.document.insertWatermark(f.shown, 0, std::make_shared<LMImageWatermarkItem>());
        QCOMPARE(f.context.pickedWatermarkIndex(), -1);
    }

    // Showing another photo asks the editor's owner to end typing, then ends the pick.
    void showingAnotherPhotoEndsTypingAndPick()
    {
        Fixture f(m_path);
        f.context.setPickedWatermarkIndex(1);
        f.context.setTextEditingIndex(1);
        QSignalSpy stops(&f.context, &LMEditingContext::stopTextEditingRequested);
        QSignalSpy shown(&f.context, &LMEditingContext::shownPhotoChanged);
        f.context.setShownPhotoIndex(1);
        QCOMPARE(stops.size(), 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(f.context.shownPhoto(), f.other);
        QCOMPARE(f.context.shownPhotoIndex(), 1);
        QCOMPARE(f.context.pickedWatermarkIndex(), -1);
        QVERIFY(!f.context.isTextEditing());
        // The same photo again is no change; a photo not in the list shows none.
        f.context.setShownPhoto(f.other);
        QCOMPARE(shown.size(), 1);
        f.context.setShownPhoto(LMImageItemDataItem::initWithPathFile(m_path));
        QVERIFY(!f.context.shownPhoto());
        QCOMPARE(f.context.shownPhotoIndex(), -1);
    }

    // The shown photo removed: nothing is shown, picked or typed; back with Undo, it is in
    // the list again but not shown until chosen.
    void shownPhotoLeavingTheList()
    {
        Fixture f(m_path);
        f.context.setPickedWatermarkIndex(3);
        f.context.setTextEditingIndex(3);
        QSignalSpy shown(&f.context, &LMEditingContext::shownPhotoChanged);
        f.document.undoStack()->push(new LMRemovePhotosCommand(f.document, {0}));
        QCOMPARE(shown.size(), 1);
        QVERIFY(!f.context.shownPhoto());
        QCOMPARE(f.context.pickedWatermarkIndex(), -1);
        QVERIFY(!f.context.isTextEditing());
        f.document.undoStack()->undo();
        QCOMPARE(f.document.photo(0), f.shown);
        QVERIFY(!f.context.shownPhoto());
        // Another photo leaving the list changes nothing shown.
        f.context.setShownPhoto(f.shown);
        f.context.setPickedWatermarkIndex(1);
        f.document.removePhotos({1});
        QCOMPARE(f.context.shownPhoto(), f.shown);
        QCOMPARE(f.context.pickedWatermarkIndex(), 1);
    }
};

LM_REGISTER_TEST(TestEditingContext);
#include "tst_editingcontext.moc"
