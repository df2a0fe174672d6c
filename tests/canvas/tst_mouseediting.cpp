#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMCanvasGeometry.h"
#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QPaintEvent>
#include <QTest>
#include <QTextCursor>
#include <cmath>

using namespace LMCanvasFixture;

namespace {

// An 800 x 600 photo fitted into 800 x 600: view space and photo space coincide.
struct EditFixture {
    explicit EditFixture(const QString &photoPath)
        : controller(QSize(800, 600))
    {
        photo = controller.showFitted(photoPath);
        canvas().window()->activateWindow();
        controller.m_commands.clear();
    }
    LMWaterEffectView &canvas() { return controller.canvas(); }
    LMPhotoDocument &document() { return controller.m_document; }
    void showTab(const QString &name)
    {
        QTabWidget *tabs = controller.tabView();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == name)
                tabs->setCurrentIndex(i);
        }
    }
    std::shared_ptr<LMTextWatermarkItem> addText(const QRectF &rect, double degree = 0.0)
    {
        // With text: an empty one would be taken out by the next press.
        auto text = std::make_shared<LMTextWatermarkItem>();
        QTextCursor(text->textStorage()).insertText(QStringLiteral("Tessivo"));
        text->setWaterInPhotoRect(rect);
        text->setPhotoRotDegree(degree);
        LMPhotoItemTestPeer::setArrWaterObj(*photo, photo->arrWaterObj() + LMWatermarkList{text});
        return text;
    }

    LMFakeCanvasController controller;
    std::shared_ptr<LMImageItemDataItem> photo;
};

// The areas the canvas painted.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-4;
}

QByteArray describe(const QRectF &r, double degree)
{
    return QStringLiteral("(%1, %2, %3, %4) at %5")
        .arg(r.x(), 0, 'f', 4).arg(r.y(), 0, 'f', 4).arg(r.width(), 0, 'f', 4).arg(r.height(), 0, 'f', 4)
        .arg(degree, 0, 'f', 4).toUtf8();
}

// A point of the watermark's own axes turned with it about its centre.
QPointF turned(const QRectF &rect, double degree, const QPointF &point)
{
    return LMCanvasGeometry::rotateTransform(rect, degree).map(point);
}

} // namespace

// Pressing, dragging and releasing on the canvas with the left button.
class TestMouseEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoPath = writePhoto(m_dir, QStringLiteral("edit.png"), QSize(800, 600));
        QVERIFY(!m_photoPath.isEmpty());
    }

    void dragGivesExactResult_data()
    {
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<double>("degree");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<QRectF>("expected");
        QTest::addColumn<double>("expectedDegree");

        const QRectF box(0, 0, 100, 50);
        QTest::newRow("move in several steps, offset from the press")
            << box << 0.0 << QPointF(10, 10) << steps({10, 10}, {20, 5}, 7) << QRectF(10, -5, 100, 50) << 0.0;
        QTest::newRow("top-right handle out") << box << 0.0 << QPointF(100, 50) << QList<QPointF>{{150, 80}}
                                              << QRectF(0, 0, 150, 80) << 0.0;
        QTest::newRow("top-right handle across the fixed corner")
            << box << 0.0 << QPointF(100, 50) << QList<QPointF>{{-30, -20}} << QRectF(-30, -20, 30, 20) << 0.0;
        QTest::newRow("top-right handle onto the fixed corner: the minimum")
            << box << 0.0 << QPointF(100, 50) << QList<QPointF>{{0, 0}} << QRectF(-4, -4, 8, 8) << 0.0;
        QTest::newRow("left handle to 95 stops 8 short") << box << 0.0 << QPointF(0, 25) << QList<QPointF>{{95, 30}}
                                                         << QRectF(92, 0, 8, 50) << 0.0;
        QTest::newRow("left handle to -20") << box << 0.0 << QPointF(0, 25) << QList<QPointF>{{-20, 10}}
                                            << QRectF(-20, 0, 120, 50) << 0.0;

        // At 45 degrees: the right handle to 120 along the width axis from the left edge.
        const QPointF leftMid = turned(box, 45.0, {0, 25});
        const QPointF axis(std::cos(M_PI / 4), std::sin(M_PI / 4));
        QTest::newRow("turned right handle keeps the left edge")
            << box << 45.0 << turned(box, 45.0, {100, 25}) << QList<QPointF>{leftMid + axis * 120.0}
            << QRectF(-2.9289, 7.0711, 120, 50) << 45.0;
        const QRectF narrow(leftMid.x() + axis.x() * 4 - 4, leftMid.y() + axis.y() * 4 - 25, 8, 50);
        QTest::newRow("turned right handle beyond the left edge: width 8")
            << box << 45.0 << turned(box, 45.0, {100, 25}) << QList<QPointF>{leftMid - axis * 30.0} << narrow
            << 45.0;

        const QRectF knobbed(100, 100, 200, 100);
        QTest::newRow("knob right of the centre") << knobbed << 0.0 << QPointF(200, 209)
                                                  << QList<QPointF>{{300, 150}} << knobbed << -90.0;
        QTest::newRow("knob left of the centre") << knobbed << 0.0 << QPointF(200, 209)
                                                 << QList<QPointF>{{100, 150}} << knobbed << 90.0;
        QTest::newRow("knob below the centre") << knobbed << 0.0 << QPointF(200, 209) << QList<QPointF>{{200, 50}}
                                               << knobbed << 180.0;
        QTest::newRow("knob onto the centre keeps the angle")
            << knobbed << 30.0 << turned(knobbed, 30.0, {200, 209}) << QList<QPointF>{{200, 150}} << knobbed << 30.0;

        const QRectF small(100, 100, 50, 50);
        QTest::newRow("moved off the right: pulled back 4") << small << 0.0 << QPointF(125, 125)
                                                            << QList<QPointF>{{925, 125}} << QRectF(796, 100, 50, 50)
                                                            << 0.0;
        QTest::newRow("moved off the top left: pulled back 4")
            << small << 0.0 << QPointF(125, 125) << QList<QPointF>{{-75, 725}} << QRectF(-46, 596, 50, 50) << 0.0;
        QTest::newRow("overlapping the edge: left as it is") << small << 0.0 << QPointF(125, 125)
                                                             << QList<QPointF>{{805, 125}}
                                                             << QRectF(780, 100, 50, 50) << 0.0;
    }
    void dragGivesExactResult()
    {
        QFETCH(QRectF, start);
        QFETCH(double, degree);
        QFETCH(QPointF, press);
        QFETCH(QList<QPointF>, path);
        QFETCH(QRectF, expected);
        QFETCH(double, expectedDegree);

        EditFixture f(m_photoPath);
        const auto text = f.addText(start, degree);
        drag(f.canvas(), press, path);

        const QRectF result = f.canvas().watermarkInViewRect(0);
        const bool same = near(result.x(), expected.x()) && near(result.y(), expected.y())
            && near(result.width(), expected.width()) && near(result.height(), expected.height())
            && near(text->photoRotDegree(), expectedDegree);
        QVERIFY2(same, describe(result, text->photoRotDegree()) + " instead of " + describe(expected, expectedDegree));
        // The selection survives the release; moving, resizing and turning tell nothing.
        QCOMPARE(f.canvas().pickedIndex(), 0);
        QCOMPARE(f.controller.m_commands, QStringList());
    }

    // Corner handles keep a picture's proportions; Shift frees them; a text is free anyway.
    void cornerHandlesKeepAPicturesProportions_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("picture") << true << false << QRectF(100, 100, 400, 200);
        QTest::newRow("picture, Shift held") << true << true << QRectF(100, 100, 400, 160);
        QTest::newRow("text") << false << false << QRectF(100, 100, 400, 160);
    }
    void cornerHandlesKeepAPicturesProportions()
    {
        QFETCH(bool, picture);
        QFETCH(bool, shift);
        QFETCH(QRectF, expected);
        EditFixture f(m_photoPath);
        const QRectF start(100, 100, 200, 100);
        if (picture) {
            auto image = std::make_shared<LMImageWatermarkItem>();
            image->setImage(QImage(QSize(2, 1), QImage::Format_ARGB32));
            image->setWaterInPhotoRect(start);
            LMPhotoItemTestPeer::setArrWaterObj(*f.photo, {image});
        } else {
            f.addText(start);
        }
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        drag(f.canvas(), QPointF(300, 200), steps({300, 200}, {500, 260}, 5), modifiers);
        const QRectF result = f.canvas().watermarkInViewRect(0);
        QVERIFY2(near(result.x(), expected.x()) && near(result.y(), expected.y()) && near(result.width(), expected.width())
                     && near(result.height(), expected.height()),
                 describe(result, 0.0));
    }

    // The 45-degree case: the left edge's midpoint stays where it was.
    void turnedEdgeResizeKeepsTheFixedEdge()
    {
        EditFixture f(m_photoPath);
        const QRectF box(0, 0, 100, 50);
        f.addText(box, 45.0);
        drag(f.canvas(), turned(box, 45.0, {100, 25}), {QPointF(99.4975, 74.4975)});
        const QRectF result = f.canvas().watermarkInViewRect(0);
        const QPointF leftMid = turned(result, 45.0, {result.x(), result.center().y()});
        QVERIFY2(near(leftMid.x(), 14.6447) && near(leftMid.y(), -10.3553),
                 QByteArray::number(leftMid.x()) + ", " + QByteArray::number(leftMid.y()));
    }

    void pressRaisesThePickedWatermarkOnce()
    {
        EditFixture f(m_photoPath);
        const auto lower = f.addText(QRectF(0, 0, 200, 200));
        const auto upper = f.addText(QRectF(100, 100, 200, 200));
        click(f.canvas(), QPointF(50, 50)); // only the lower one lies there
        QCOMPARE(f.photo->arrWaterObj(), (LMWatermarkList{upper, lower}));
        QCOMPARE(f.canvas().pickedIndex(), 1);
        QCOMPARE(f.controller.m_refreshed, QList<qint64>{0}); // the index hit, before the raise

        click(f.canvas(), QPointF(150, 150)); // both lie there: the upper one is hit, already on top
        click(f.canvas(), QPointF(150, 150));
        QCOMPARE(f.photo->arrWaterObj(), (LMWatermarkList{upper, lower}));
        QCOMPARE(f.document().undoStack()->count(), 1);
    }

    // A press picking the watermark on top repaints its frame, a second press nothing more.
    void pressOnTheTopWatermarkRepaintsItsFrame()
    {
        EditFixture f(m_photoPath);
        f.addText(QRectF(100, 100, 200, 100));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        PaintSpy spy;
        f.canvas().installEventFilter(&spy);
        click(f.canvas(), QPointF(200, 150));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QVERIFY(spy.painted.contains(f.canvas().waterFrameArea(0)));
        spy.painted = QRegion();
        click(f.canvas(), QPointF(200, 150));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QVERIFY(spy.painted.isEmpty());
    }

    void pressOnEmptyCanvasPicksNothing()
    {
        EditFixture f(m_photoPath);
        const auto first = f.addText(QRectF(0, 0, 100, 100));
        const auto second = f.addText(QRectF(300, 300, 100, 100));
        f.canvas().editingContext()->setPickedWatermarkIndex(0);
        click(f.canvas(), QPointF(600, 50));
        QCOMPARE(f.controller.m_refreshed, QList<qint64>{-1});
        QCOMPARE(f.canvas().pickedIndex(), -1);
        QCOMPARE(f.photo->arrWaterObj(), (LMWatermarkList{first, second}));
        QCOMPARE(f.document().undoStack()->count(), 0);
    }

    void imageTabDrawsNoRubberBand()
    {
        EditFixture f(m_photoPath);
        f.showTab(QStringLiteral("imageTab"));
        drag(f.canvas(), QPointF(100, 100), steps({100, 100}, {300, 200}, 5));
        QVERIFY(!f.canvas().editTool().isCreatingText());
        QVERIFY(f.photo->arrWaterObj().isEmpty());
        QCOMPARE(f.canvas().textView(), nullptr);
        QCOMPARE(f.controller.m_commands, QStringList());
    }

    void rubberBandCreatesTextAndOpensTheEditor()
    {
        EditFixture f(m_photoPath);
        f.showTab(QStringLiteral("textTab"));
        sendMouse(f.canvas(), QEvent::MouseButtonPress, QPointF(300, 100));
        sendMouse(f.canvas(), QEvent::MouseMove, QPointF(200, 150));
        QVERIFY(f.canvas().editTool().isCreatingText());
        QCOMPARE(f.canvas().editTool().creationRect(), QRectF(200, 100, 100, 50));
        QCOMPARE(f.canvas().cursor().shape(), Qt::CrossCursor);
        sendMouse(f.canvas(), QEvent::MouseMove, QPointF(100, 140));
        sendMouse(f.canvas(), QEvent::MouseButtonRelease, QPointF(100, 140));

        QCOMPARE(f.photo->arrWaterObj().size(), 1);
        QVERIFY(dynamic_cast<LMTextWatermarkItem *>(f.photo->arrWaterObj().at(0).get()));
        QCOMPARE(f.canvas().watermarkInViewRect(0), QRectF(100, 100, 200, 40));
        QCOMPARE(f.canvas().pickedIndex(), 0);
        QCOMPARE(f.canvas().noShowTextWaterIndex(), 0);
        QVERIFY(!f.canvas().editTool().isCreatingText());
        QVERIFY(f.canvas().textView());
        QCOMPARE(f.controller.m_commands, QStringList{QStringLiteral("isNeedSaveYES")});
    }

    // No non-number reaches a stored rectangle or angle.
    void photoWithoutPixelsStoresOnlyNumbers()
    {
        EditFixture f(m_photoPath);
        const auto photo = f.controller.addAndSelect(writeUndecodableFile(m_dir, QStringLiteral("none.png")));
        QCOMPARE(photo->photoSize(), QSizeF(0, 0));
        auto text = std::make_shared<LMTextWatermarkItem>();
        text->setWaterInPhotoRect(QRectF(10, 10, 50, 20));
        LMPhotoItemTestPeer::setArrWaterObj(*photo, {text});
        for (const QPointF &press : {QPointF(0, 0), QPointF(0, 9), QPointF(3, 0)}) {
            drag(f.canvas(), press, steps(press, QPointF(40, 30), 3));
            drag(f.canvas(), press, {press});
        }
        const QRectF rect = text->waterInPhotoRect();
        QVERIFY(std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
                && std::isfinite(rect.height()));
        QVERIFY(std::isfinite(text->photoRotDegree()));
    }

    void selectionChangedSincePressChangesNothing()
    {
        EditFixture f(m_photoPath);
        const auto first = f.addText(QRectF(0, 0, 100, 100));
        const auto second = f.addText(QRectF(300, 300, 100, 100));
        sendMouse(f.canvas(), QEvent::MouseButtonPress, QPointF(350, 350));
        f.canvas().editingContext()->setPickedWatermarkIndex(0);
        sendMouse(f.canvas(), QEvent::MouseMove, QPointF(450, 400));
        f.canvas().editingContext()->setPickedWatermarkIndex(-1);
        sendMouse(f.canvas(), QEvent::MouseMove, QPointF(500, 400));
        sendMouse(f.canvas(), QEvent::MouseButtonRelease, QPointF(500, 400));
        QCOMPARE(first->waterInPhotoRect(), QRectF(0, 0, 100, 100));
        QCOMPARE(second->waterInPhotoRect(), QRectF(300, 300, 100, 100));
        QVERIFY(f.photo->arrWaterObj().size() == 2 && !f.canvas().editTool().isCreatingText());
    }

    void withoutPhotoTheMouseShowsTheArrow()
    {
        EditFixture f(m_photoPath);
        f.addText(QRectF(100, 100, 200, 100));
        f.controller.select(-1);
        f.canvas().setCursor(Qt::WaitCursor);
        drag(f.canvas(), QPointF(200, 150), {QPointF(250, 150)});
        QCOMPARE(f.canvas().cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.controller.m_refreshed, QList<qint64>());
        QCOMPARE(f.photo->arrWaterObj().at(0)->waterInPhotoRect(), QRectF(100, 100, 200, 100));
    }

    void cursorsOfPressAndDrag()
    {
        EditFixture f(m_photoPath);
        f.addText(QRectF(100, 100, 200, 100));
        sendMouse(f.canvas(), QEvent::MouseButtonPress, QPointF(200, 150));
        QCOMPARE(f.canvas().cursor().shape(), Qt::ClosedHandCursor);
        sendMouse(f.canvas(), QEvent::MouseMove, QPointF(210, 150));
        QCOMPARE(f.canvas().cursor().shape(), Qt::ClosedHandCursor);
        sendMouse(f.canvas(), QEvent::MouseButtonRelease, QPointF(210, 150));
        QCOMPARE(f.canvas().cursor().shape(), Qt::OpenHandCursor);
    }

private:
    QTemporaryDir m_dir;
    QString m_photoPath;
};

LM_REGISTER_TEST(TestMouseEditing);
#include "tst_mouseediting.moc"
