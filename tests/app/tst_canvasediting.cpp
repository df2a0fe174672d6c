#include "AppDelegate.h"
#include "LMAnsweringDialogs.h"
#include "LMComposeFixture.h"
#include "LMTestRegistry.h"

#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

// Editing on the canvas of the main window, with the controller following each step:
// the needs-saving flag, the photo a step belongs to.
class TestCanvasEditing : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_photo;

    struct Fixture {
        LMAnsweringDialogs dialogs;
        AppDelegate app;

        // Two photos, the first shown; the text tab shown; the flag off.
        explicit Fixture(const QString &photo)
        {
            app.setTerminateHandler([] {});
            app.mainWindow()->resize(1200, 800);
            app.mainWindow()->show();
            app.addFiles();
            dialogs.answerPanel(LMDialogs::PanelOK, {photo, photo});
            auto *tabs = app.mainWindow()->findChild<QTabWidget *>(QStringLiteral("m_tabView"));
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->objectName() == QLatin1String("textTab"))
                    tabs->setCurrentIndex(i);
            }
            app.setIsNeedSave(false);
        }
        LMWaterEffectView &canvas() { return *app.waterEffectView(); }
        QUndoStack &stack() { return *app.document().undoStack(); }
        void send(QEvent::Type type, const QPointF &viewPoint)
        {
            const QPointF local = canvas().viewToWidgetTransform().map(viewPoint);
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, local, canvas().mapToGlobal(local),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(&canvas(), &event);
        }
        void drag(const QPointF &from, const QPointF &to)
        {
            send(QEvent::MouseButtonPress, from);
            for (int i = 1; i <= 10; ++i)
                send(QEvent::MouseMove, from + (to - from) * (i / 10.0));
            send(QEvent::MouseButtonRelease, to);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photo = ComposeFixture::writePhoto(m_dir, QStringLiteral("photo.png"), QSize(640, 480), Qt::darkCyan);
        QVERIFY(!m_photo.isEmpty());
    }

    // Drawing a text marks the photos unsaved; moving and resizing do not; undoing and
    // redoing follow the same rules.
    void needsSavingFollowsTheEdits()
    {
        Fixture f(m_photo);
        const std::shared_ptr<LMImageItemDataItem> photo = f.app.shownPhoto();
        const QRectF area = f.canvas().drawImageRectOfImageScale(*photo);
        const QPointF start = area.center();
        f.drag(start, start + QPointF(120, -40));
        QCOMPARE(photo->arrWaterObj().size(), 1);
        QVERIFY(f.canvas().textView());
        QVERIFY(f.app.isNeedSave());
        QTest::keyClicks(f.canvas().textView(), QStringLiteral("Tessivo"));
        f.canvas().stopEditing();

        f.app.setIsNeedSave(false);
        const QRectF mark = f.canvas().watermarkInViewRect(0);
        f.drag(mark.center(), mark.center() + QPointF(30, 20));
        QCOMPARE(f.canvas().watermarkInViewRect(0).topLeft(), mark.topLeft() + QPointF(30, 20));
        const QRectF moved = f.canvas().watermarkInViewRect(0);
        f.drag(moved.topLeft() + QPointF(moved.width(), moved.height()), moved.topLeft() + QPointF(200, 100));
        QVERIFY(!f.app.isNeedSave());

        f.stack().undo(); // resize
        f.stack().undo(); // move
        f.stack().undo(); // typing
        QVERIFY(!f.app.isNeedSave());
        f.stack().undo(); // the new text: no watermark is left
        QVERIFY(photo->arrWaterObj().isEmpty());
        QVERIFY(!f.app.isNeedSave());
        f.stack().redo();
        QVERIFY(f.app.isNeedSave());
    }

    void undoShowsThePhotoOfTheStep()
    {
        Fixture f(m_photo);
        const std::shared_ptr<LMImageItemDataItem> first = f.app.shownPhoto();
        auto text = std::make_shared<LMTextWatermarkItem>();
        QTextCursor(text->textStorage()).insertText(QStringLiteral("Tessivo"));
        text->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
        first->setArrWaterObj({text});
        const QRectF mark = f.canvas().watermarkInViewRect(0);
        f.drag(mark.center(), mark.center() + QPointF(40, 0));
        QVERIFY(text->waterInPhotoRect() != QRectF(100, 100, 200, 100));

        f.app.imageBrowser()->setSelectionIndexes({1}, false);
        f.app.imageBrowserSelectionDidChange(f.app.imageBrowser());
        QCOMPARE(f.app.selectedPhotoIndex(), 1);
        f.stack().undo();
        QCOMPARE(f.app.selectedPhotoIndex(), 0);
        QCOMPARE(f.app.shownPhoto(), first);
        QCOMPARE(f.app.imageBrowser()->selectionIndexes(), QList<qint64>{0});
        QCOMPARE(text->waterInPhotoRect(), QRectF(100, 100, 200, 100));
    }
};

LM_REGISTER_TEST(TestCanvasEditing);
#include "tst_canvasediting.moc"
