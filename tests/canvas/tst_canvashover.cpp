#include "LMPhotoItemTestPeer.h"
#include "LMCanvasCursors.h"
#include "LMCanvasFixture.h"
#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QApplication>
#include <QTest>

using Kind = LMCanvasCursors::Kind;
Q_DECLARE_METATYPE(std::optional<LMCanvasCursors::Kind>)

namespace {

// An 800 x 600 photo fitted into 800 x 600: view space and photo space coincide.
struct HoverFixture {
    explicit HoverFixture(const QString &photoPath)
        : controller(QSize(800, 600))
    {
        photo = controller.addAndSelect(photoPath);
        canvas().setAdaptViewFrameImageScale(*photo);
        canvas().setViewFrame();
        text->setWaterInPhotoRect(QRectF(100, 100, 200, 100));
        picture->setWaterInPhotoRect(QRectF(500, 300, 100, 100));
        picture->setPhotoRotDegree(45.0);
        LMPhotoItemTestPeer::setArrWaterObj(*photo, {text, picture});
        canvas().window()->activateWindow();
    }
    LMWaterEffectView &canvas() { return controller.canvas(); }
    void showTab(const QString &name)
    {
        QTabWidget *tabs = controller.tabView();
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == name)
                tabs->setCurrentIndex(i);
        }
    }
    // Moves the pointer, without buttons, to a point of view space, the cursor set to
    // the given one before. The pointer is parked at a corner first: a move to where it
    // already is sends nothing.
    void hover(const QPointF &viewPoint, Qt::CursorShape before = Qt::WaitCursor)
    {
        QTest::mouseMove(&canvas(), QPoint(canvas().width() - 1, 0));
        canvas().setCursor(before);
        const QPointF widgetPoint = canvas().viewToWidgetTransform().map(viewPoint);
        QTest::mouseMove(&canvas(), widgetPoint.toPoint());
    }

    LMFakeCanvasController controller;
    std::shared_ptr<LMImageItemDataItem> photo;
    std::shared_ptr<LMTextWatermarkItem> text = std::make_shared<LMTextWatermarkItem>();
    std::shared_ptr<LMImageWatermarkItem> picture = std::make_shared<LMImageWatermarkItem>();
};

} // namespace

// Hovering over the canvas: which watermark is under the pointer and which cursor shows;
// the document does not change.
class TestCanvasHover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoPath = LMCanvasFixture::writePhoto(m_dir, QStringLiteral("hover.png"), QSize(800, 600));
        QVERIFY(!m_photoPath.isEmpty());
    }

    void hoverSetsCursorAndHoveredWatermark_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<bool>("editingText");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<qint64>("hovered");
        QTest::addColumn<std::optional<Kind>>("cursor");

        const QString text = QStringLiteral("textTab");
        const QString image = QStringLiteral("imageTab");
        QTest::newRow("body of the selected: open hand")
            << text << qint64(0) << false << QPointF(200, 150) << qint64(0) << std::optional(Kind::OpenHand);
        QTest::newRow("right handle of the selected")
            << text << qint64(0) << false << QPointF(301, 150) << qint64(0) << std::optional(Kind::ResizeLeftRight);
        QTest::newRow("knob of the selected")
            << image << qint64(0) << false << QPointF(200, 209) << qint64(0) << std::optional(Kind::Rotate);
        // The turned picture's bottom-right corner lies at (550 + 70.71, 350).
        QTest::newRow("turned corner of the selected")
            << image << qint64(1) << false << QPointF(620, 350) << qint64(1) << std::optional(Kind::LeftUpRightDown);
        QTest::newRow("another watermark: arrow")
            << text << qint64(0) << false << QPointF(550, 350) << qint64(1) << std::optional(Kind::Arrow);
        QTest::newRow("nothing selected, over a watermark: arrow")
            << text << qint64(-1) << false << QPointF(200, 150) << qint64(0) << std::optional(Kind::Arrow);
        QTest::newRow("empty canvas, text tab: crosshair")
            << text << qint64(-1) << false << QPointF(700, 50) << qint64(-1) << std::optional(Kind::Crosshair);
        QTest::newRow("empty canvas, image tab: arrow")
            << image << qint64(-1) << false << QPointF(700, 50) << qint64(-1) << std::optional(Kind::Arrow);
        QTest::newRow("off the selection, text tab: crosshair")
            << text << qint64(1) << false << QPointF(700, 50) << qint64(-1) << std::optional(Kind::Crosshair);
        QTest::newRow("over the text typed in place: no change")
            << text << qint64(0) << true << QPointF(200, 150) << qint64(0) << std::optional<Kind>();
    }
    void hoverSetsCursorAndHoveredWatermark()
    {
        QFETCH(QString, tab);
        QFETCH(qint64, selected);
        QFETCH(bool, editingText);
        QFETCH(QPointF, point);
        QFETCH(qint64, hovered);
        QFETCH(std::optional<Kind>, cursor);

        HoverFixture f(m_photoPath);
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        f.showTab(tab);
        f.canvas().editingContext()->setPickedWatermarkIndex(selected);
        if (editingText)
            f.canvas().editingContext()->setTextEditingIndex(selected);

        f.hover(point, Qt::WaitCursor);
        QCOMPARE(f.canvas().editTool().hoveredIndex(), hovered);
        const QCursor expected = cursor ? LMCanvasCursors::cursor(*cursor) : QCursor(Qt::WaitCursor);
        QVERIFY2(f.canvas().cursor() == expected, QByteArray::number(f.canvas().cursor().shape()).constData());

        // Hovering changes nothing of the document.
        QCOMPARE(f.photo->arrWaterObj().size(), 2);
        QVERIFY(f.photo->arrWaterObj().at(0) == f.text && f.photo->arrWaterObj().at(1) == f.picture);
        QCOMPARE(f.text->waterInPhotoRect(), QRectF(100, 100, 200, 100));
        QCOMPARE(f.picture->waterInPhotoRect(), QRectF(500, 300, 100, 100));
        QCOMPARE(f.picture->photoRotDegree(), 45.0);
        QCOMPARE(f.canvas().pickedIndex(), selected);
    }

    void leavingShowsTheArrow()
    {
        HoverFixture f(m_photoPath);
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        f.canvas().editingContext()->setPickedWatermarkIndex(0);
        f.hover(QPointF(200, 150));
        QCOMPARE(f.canvas().cursor().shape(), Qt::OpenHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&f.canvas(), &leave);
        QCOMPARE(f.canvas().cursor().shape(), Qt::ArrowCursor);
    }

    void withoutPhotoTheArrowShows()
    {
        HoverFixture f(m_photoPath);
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        f.controller.select(-1);
        f.hover(QPointF(200, 150), Qt::CrossCursor);
        QCOMPARE(f.canvas().cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(f.canvas().editTool().hoveredIndex(), -1);
    }

    void onlyTheActiveWindowFollowsThePointer()
    {
        HoverFixture f(m_photoPath);
        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.canvas().isActiveWindow());
        f.hover(QPointF(200, 150), Qt::WaitCursor);
        QCOMPARE(f.canvas().editTool().hoveredIndex(), -1);
        QCOMPARE(f.canvas().cursor().shape(), Qt::WaitCursor);

        // The same movement once the canvas's window is active again is followed.
        f.canvas().window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.canvas().window()));
        f.hover(QPointF(200, 150), Qt::WaitCursor);
        QCOMPARE(f.canvas().editTool().hoveredIndex(), 0);
        QCOMPARE(f.canvas().cursor().shape(), Qt::ArrowCursor);
    }

private:
    QTemporaryDir m_dir;
    QString m_photoPath;
};

LM_REGISTER_TEST(TestCanvasHover);
#include "tst_canvashover.moc"
