#include "LMComposeFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMInsertWatermarkCommand.h"
#include "LMNeedsSavingFlag.h"
#include "LMPhotoDocument.h"
#include "LMRaiseWatermarkCommand.h"
#include "LMRemovePhotosCommand.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

using Property = LMSetWatermarkValueCommand::Property;

// The needs-saving flag as the document's changes and the stack's clean state move it.
class TestNeedsSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    // Two photos, the first with two pictures; the flag off, the stack clean.
    struct Fixture {
        LMPhotoDocument document;
        LMNeedsSavingFlag flag{document};
        std::shared_ptr<LMImageItemDataItem> marked;
        std::shared_ptr<LMImageItemDataItem> bare;

        explicit Fixture(const QString &path)
        {
            marked = LMImageItemDataItem::initWithPathFile(path);
            bare = LMImageItemDataItem::initWithPathFile(path);
            document.appendPhotos({marked, bare});
            document.insertWatermark(marked, 0, std::make_shared<LMImageWatermarkItem>());
            document.insertWatermark(marked, 1, std::make_shared<LMImageWatermarkItem>());
            flag.markSaved();
        }
        QUndoCommand *edit(const QString &name)
        {
            if (name == "insert")
                return new LMInsertWatermarkCommand(document, bare, 0, std::make_shared<LMImageWatermarkItem>());
            if (name == "remove one")
                return new LMRemoveWatermarkCommand(document, marked, 0);
            if (name == "raise")
                return new LMRaiseWatermarkCommand(document, marked, 0, 1);
            if (name == "frame")
                return new LMSetWatermarkValueCommand(document, marked, 0, Property::Rect, QRectF(1, 2, 30, 40));
            if (name == "angle")
                return new LMSetWatermarkValueCommand(document, marked, 0, Property::Angle, 15.0);
            if (name == "style")
                return new LMSetWatermarkValueCommand(document, marked, 0, Property::Transparency, 0.5);
            if (name == "remove the marked photo")
                return new LMRemovePhotosCommand(document, {0});
            if (name == "remove the bare photo")
                return new LMRemovePhotosCommand(document, {1});
            return nullptr;
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = ComposeFixture::writePhoto(m_dir, QStringLiteral("photo.png"), QSize(64, 48));
        QVERIFY(!m_path.isEmpty());
    }

    void followsTheEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("afterUndo");
        for (const char *edit : {"insert", "remove one", "raise", "frame", "angle", "style"})
            QTest::newRow(edit) << QString::fromLatin1(edit) << true << true;
        QTest::newRow("removing the marked photo leaves none marked") << "remove the marked photo" << false << true;
        // Back without watermarks, the photo does not turn it on.
        QTest::newRow("removing the bare photo leaves one marked") << "remove the bare photo" << true << false;
    }

    // Each edit, and its undo (past an earlier step), as the flag takes them; an undo that
    // reaches the state last saved clears it.
    void followsTheEdits()
    {
        QFETCH(QString, edit);
        QFETCH(bool, after);
        QFETCH(bool, afterUndo);
        Fixture f(m_path);
        QUndoStack *stack = f.document.undoStack();
        stack->push(new QUndoCommand(QStringLiteral("Earlier")));
        f.flag.set(false);
        stack->push(f.edit(edit));
        QCOMPARE(f.flag.isOn(), after);
        f.flag.set(false);
        stack->undo();
        QCOMPARE(f.flag.isOn(), afterUndo);
        f.flag.set(true);
        stack->undo();
        QVERIFY(!f.flag.isOn());
    }

    // Photos added or moved leave the flag; an emptied list turns it off.
    void photoListChanges()
    {
        Fixture f(m_path);
        f.flag.set(true);
        f.document.appendPhotos({LMImageItemDataItem::initWithPathFile(m_path)});
        f.document.movePhotos({0}, 3);
        QVERIFY(f.flag.isOn());
        f.flag.set(false);
        f.document.appendPhotos({LMImageItemDataItem::initWithPathFile(m_path)});
        QVERIFY(!f.flag.isOn());
        f.flag.set(true);
        f.document.clearPhotos();
        QVERIFY(!f.flag.isOn());
    }
};

LM_REGISTER_TEST(TestNeedsSaving);
#include "tst_needssaving.moc"
