#include "LMComposeFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoDocument.h"
#include "LMRemovePhotosCommand.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMTestRegistry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Removing photos as one undo step: undo puts each back at its place with its watermarks.
class TestRemovePhotos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // Photos a to e, each with a watermark of its own; names maps each back to its letter.
    struct Fixture {
        LMPhotoDocument document;
        QHash<const LMImageItemDataItem *, QChar> names;

        explicit Fixture(const QString &path)
        {
            for (QChar name : QStringLiteral("abcde")) {
                auto item = LMImageItemDataItem::initWithPathFile(path);
                names.insert(item.get(), name);
                document.appendPhotos({item});
                document.insertWatermark(item, 0, std::make_shared<LMImageWatermarkItem>());
            }
        }
        QString order() const
        {
            QString letters;
            for (const auto &item : document.photos())
                letters.append(names.value(item.get()));
            return letters;
        }
        QUndoStack &stack() { return *document.undoStack(); }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = ComposeFixture::writePhoto(m_dir, QStringLiteral("photo.png"), QSize(64, 48));
        QVERIFY(!m_path.isEmpty());
    }

    void undoPutsThemBack_data()
    {
        QTest::addColumn<QList<qint64>>("indexes");
        QTest::addColumn<QString>("left");
        QTest::newRow("one") << QList<qint64>{2} << "abde";
        QTest::newRow("first and last, unsorted, twice") << QList<qint64>{4, 0, 4} << "bcd";
        QTest::newRow("all") << QList<qint64>{0, 1, 2, 3, 4} << "";
        QTest::newRow("out of range ones ignored") << QList<qint64>{-1, 1, 9} << "acde";
    }

    void undoPutsThemBack()
    {
        QFETCH(QList<qint64>, indexes);
        QFETCH(QString, left);
        Fixture f(m_path);
        const LMImageItemList before = f.document.photos();
        QList<LMWatermarkList> marks;
        for (const auto &photo : before)
            marks.append(photo->arrWaterObj());
        QSignalSpy changes(&f.document, &LMPhotoDocument::changed);

        f.stack().push(new LMRemovePhotosCommand(f.document, indexes));
        QCOMPARE(f.order(), left);
        QCOMPARE(f.stack().count(), 1);
        QCOMPARE(changes.size(), 1);
        const auto removed = changes.takeFirst().first().value<LMDocumentChange>();
        QVERIFY(!removed.added);
        QCOMPARE(removed.photos.size(), before.size() - left.size());

        f.stack().undo();
        QCOMPARE(f.document.photos(), before);
        for (qsizetype i = 0; i < before.size(); ++i)
            QCOMPARE(before.at(i)->arrWaterObj(), marks.at(i));
        // One change, naming the photos that came back.
        QCOMPARE(changes.size(), 1);
        const auto restored = changes.takeFirst().first().value<LMDocumentChange>();
        QVERIFY(restored.added);
        QCOMPARE(restored.photos.size(), before.size() - left.size());

        f.stack().redo();
        QCOMPARE(f.order(), left);
    }

    void nothingToRemoveIsNoStep()
    {
        Fixture f(m_path);
        f.stack().push(new LMRemovePhotosCommand(f.document, {7}));
        QCOMPARE(f.stack().count(), 0);
        QCOMPARE(f.order(), QStringLiteral("abcde"));
    }

    // Removing photos leaves the earlier steps on the stack: once the photos are back,
    // those steps undo as before.
    void earlierStepsStayUndoable()
    {
        Fixture f(m_path);
        const auto c = f.document.photo(2);
        const auto mark = c->arrWaterObj().first();
        f.stack().push(new LMRemoveWatermarkCommand(f.document, c, 0));
        f.stack().push(new LMRemovePhotosCommand(f.document, {2}));
        QCOMPARE(f.stack().count(), 2);
        f.stack().undo();
        f.stack().undo();
        QCOMPARE(f.document.photo(2), c);
        QCOMPARE(c->arrWaterObj(), LMWatermarkList{mark});
    }

    // A list that moved on under the command is left alone: a photo no longer where it
    // was taken from is not removed, one already back is not put back twice.
    void aListThatMovedOnIsLeftAlone()
    {
        Fixture f(m_path);
        const std::shared_ptr<LMImageItemDataItem> b = f.document.photo(1);
        LMRemovePhotosCommand command(f.document, {1, 3});
        f.document.movePhotos({1}, 5);
        QCOMPARE(f.order(), QStringLiteral("acdeb"));
        command.redo();
        QCOMPARE(f.order(), QStringLiteral("acdeb"));

        f.document.movePhotos({4}, 1);
        command.redo();
        QCOMPARE(f.order(), QStringLiteral("ace"));
        f.document.appendPhotos({b});
        command.undo();
        QCOMPARE(f.order(), QStringLiteral("aceb"));
    }
};

LM_REGISTER_TEST(TestRemovePhotos);
#include "tst_removephotos.moc"
