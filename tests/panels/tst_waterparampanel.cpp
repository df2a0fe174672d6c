#include "LMPanelFixture.h"
#include "LMTestRegistry.h"

#include "LMColorWell.h"
#include "LMDoubleSlider.h"
#include "LMPlacementControls.h"
#include "LMWaterParamViewController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Moves the slider as the user does, to the step nearest the value.
void moveTo(LMDoubleSlider *slider, double value)
{
    const double fraction = (value - slider->doubleMinimum()) / (slider->doubleMaximum() - slider->doubleMinimum());
    slider->setSliderPosition(slider->minimum() + int(std::lround(fraction * (slider->maximum() - slider->minimum()))));
}

std::shared_ptr<LMTextWatermarkItem> redThenBlue()
{
    auto text = std::make_shared<LMTextWatermarkItem>();
    QTextCursor cursor(text->textStorage());
    QTextCharFormat red;
    red.setForeground(QColor(Qt::red));
    QTextCharFormat blue;
    blue.setForeground(QColor(Qt::blue));
    cursor.insertText(QStringLiteral("Red"), red);
    cursor.insertText(QStringLiteral(" and blue"), blue);
    return text;
}

QList<QColor> runColours(const QTextDocument &doc)
{
    QList<QColor> colours;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            colours.append(it.fragment().charFormat().foreground().color());
    return colours;
}

LMShadow shadowOf(const QColor &color, const QSizeF &offset, double blur)
{
    return ComposeFixture::shadow(color, offset, blur);
}

struct PanelFixture {
    LMFakePanelController controller;
    LMWaterParamViewController panel;

    PanelFixture()
    {
        panel.setDelegate(&controller);
        panel.setEditingContext(&controller.context());
    }

    // What the controller does when the user picks a watermark.
    void pick(qint64 index)
    {
        controller.pick(index);
        const LMShadow &shadow = controller.picked()->photoShadow();
        panel.setWaterShadowColorValue(shadow.color);
        panel.setWaterShadowRadiusValue(shadow.blurRadius);
        panel.setWaterShadowXOffsetValue(shadow.offset.width());
        panel.setWaterShadowYOffsetValue(shadow.offset.height());
    }
};

} // namespace

class TestWaterParamPanel : public QObject
{
    Q_OBJECT

private slots:
    void transparencyOfATextTakesItsFirstColour()
    {
        PanelFixture f;
        const auto text = redThenBlue();
        const LMRichText before = LMRichText::fromDocument(*text->textStorage());
        f.controller.setWatermarks({text}, 0);
        moveTo(f.panel.waterTranspSlider(), 0.5);

        const QList<QColor> colours = runColours(*text->textStorage());
        QCOMPARE(colours.size(), 1);
        QCOMPARE(colours.first().rgb(), QColor(Qt::red).rgb());
        // Alpha is kept in 16 bits.
        QVERIFY(qAbs(colours.first().alphaF() - 0.5f) < 1e-4f);
        QCOMPARE(f.controller.undo().count(), 1);
        f.controller.undo().undo();
        QCOMPARE(LMRichText::fromDocument(*text->textStorage()), before);
    }

    void transparencyOfAPictureAndOfAnEmptyText()
    {
        PanelFixture f;
        auto picture = std::make_shared<LMImageWatermarkItem>();
        auto empty = std::make_shared<LMTextWatermarkItem>();
        f.controller.setWatermarks({picture, empty}, 0);
        moveTo(f.panel.waterTranspSlider(), 0.25);
        QCOMPARE(picture->transparency(), 0.25);

        // An empty text has no colour to read: nothing is changed or recorded.
        f.controller.pick(1);
        moveTo(f.panel.waterTranspSlider(), 0.75);
        QVERIFY(empty->textStorage()->isEmpty());
        QCOMPARE(f.controller.undo().count(), 1);
    }

    void shadowColourIsAppliedAtFullAlpha()
    {
        PanelFixture f;
        auto picture = std::make_shared<LMImageWatermarkItem>();
        picture->setPhotoShadow(shadowOf(QColor(0, 0, 0, 85), QSizeF(3, -2), 6.0));
        f.controller.setWatermarks({picture}, 0);
        QTest::mouseClick(f.panel.waterShadowColor(), Qt::LeftButton);
        QColorDialog *dialog = f.panel.findChild<QColorDialog *>();
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0, 160, 0, 77));
        QCOMPARE(picture->photoShadow(), shadowOf(QColor(0, 160, 0, 255), QSizeF(3, -2), 6.0));
        QCOMPARE(f.controller.undo().count(), 1);
        // A later pick in the same showing joins its step; one after the dialog is shown
        // again is a step of its own.
        QCoreApplication::processEvents();
        dialog->setCurrentColor(QColor(90, 0, 0, 200));
        QCOMPARE(picture->photoShadow().color, QColor(90, 0, 0, 255));
        QCOMPARE(f.controller.undo().count(), 1);
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(f.panel.waterShadowColor(), Qt::LeftButton);
        dialog = f.panel.findChild<QColorDialog *>();
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0, 0, 200, 10));
        QCOMPARE(picture->photoShadow().color, QColor(0, 0, 200, 255));
        QCOMPARE(f.controller.undo().count(), 2);
        f.controller.undo().undo();
        QCOMPARE(picture->photoShadow().color, QColor(90, 0, 0, 255));
        dialog->close();
    }

    // Moving one offset slider writes the other as its slider shows it.
    void offsetKeepsTheOtherSlidersValue()
    {
        PanelFixture f;
        auto a = std::make_shared<LMImageWatermarkItem>();
        auto b = std::make_shared<LMImageWatermarkItem>();
        b->setPhotoShadow(shadowOf(QColor(Qt::black), QSizeF(0, -3), 0.0));
        f.controller.setWatermarks({a, b}, -1);
        f.pick(0);
        moveTo(f.panel.waterShadowYOffsetSlider(), 5.0);
        QCOMPARE(a->photoShadow().offset, QSizeF(0, 5));
        f.pick(1);
        moveTo(f.panel.waterShadowXOffsetSlider(), 2.0);
        QCOMPARE(b->photoShadow().offset, QSizeF(2, -3));
        QCOMPARE(f.panel.shadowOffsetSize(), QSizeF(2, -3));
        QCOMPARE(a->photoShadow().offset, QSizeF(0, 5));
    }

    void resetChangesTheControlsOnly()
    {
        PanelFixture f;
        auto picture = std::make_shared<LMImageWatermarkItem>();
        picture->setTransparency(0.3);
        const LMShadow shadow = shadowOf(QColor(200, 10, 10), QSizeF(4, 7), 12.0);
        picture->setPhotoShadow(shadow);
        f.controller.setWatermarks({picture}, -1);
        f.pick(0);
        f.panel.setWaterTranspSliderValue(0.3);

        f.panel.watermarkParameterReset();
        QCOMPARE(f.panel.waterTranspSlider()->doubleValue(), 1.0);
        QCOMPARE(f.panel.waterShadowColor()->color(), QColor(Qt::blue));
        QCOMPARE(f.panel.waterShadowRadiusSlider()->doubleValue(), 0.0);
        QCOMPARE(f.panel.waterShadowXOffsetSlider()->doubleValue(), 0.0);
        QCOMPARE(f.panel.waterShadowYOffsetSlider()->doubleValue(), 0.0);
        QCOMPARE(picture->transparency(), 0.3);
        QCOMPARE(picture->photoShadow(), shadow);
        QCOMPARE(f.controller.undo().count(), 0);
    }

    void withoutAPickNothingChanges()
    {
        PanelFixture f;
        auto picture = std::make_shared<LMImageWatermarkItem>();
        f.controller.setWatermarks({picture}, -1);
        moveTo(f.panel.waterTranspSlider(), 0.2);
        moveTo(f.panel.waterShadowRadiusSlider(), 10.0);
        moveTo(f.panel.waterShadowXOffsetSlider(), -10.0);
        QCOMPARE(picture->transparency(), 1.0);
        QCOMPARE(picture->photoShadow(), LMShadow());
        QCOMPARE(f.controller.undo().count(), 0);
    }

    void rangesAndValuesShown()
    {
        PanelFixture f;
        QCOMPARE(f.panel.waterTranspSlider()->doubleMinimum(), 0.0);
        QCOMPARE(f.panel.waterTranspSlider()->doubleMaximum(), 1.0);
        QCOMPARE(f.panel.waterShadowRadiusSlider()->doubleMinimum(), 0.0);
        QVERIFY(f.panel.waterShadowRadiusSlider()->doubleMaximum() > 0.0);
        for (LMDoubleSlider *offset : {f.panel.waterShadowXOffsetSlider(), f.panel.waterShadowYOffsetSlider()}) {
            QVERIFY(offset->doubleMaximum() > 0.0);
            QCOMPARE(offset->doubleMinimum(), -offset->doubleMaximum());
        }
        f.panel.setWaterShadowXOffsetValue(-12.5);
        QCOMPARE(f.panel.waterShadowXOffsetSlider()->valueText(), QLocale().toString(-12.5, 'f', 1));
    }

    void sliderGestures_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<bool>("text");
        QTest::newRow("transparency of a text") << "transparency" << true;
        QTest::newRow("transparency of a picture") << "transparency" << false;
        QTest::newRow("blur") << "blur" << false;
        QTest::newRow("x offset") << "x" << true;
        QTest::newRow("y offset") << "y" << false;
    }

    // A drag of 20 steps is one undo step, back to the exact value before it; each key
    // press is a step of its own.
    void sliderGestures()
    {
        QFETCH(QString, slider);
        QFETCH(bool, text);
        PanelFixture f;
        std::shared_ptr<LMWatermarkBaseItem> mark;
        if (text)
            mark = redThenBlue();
        else
            mark = std::make_shared<LMImageWatermarkItem>();
        mark->setPhotoShadow(shadowOf(QColor(Qt::black), QSizeF(1.25, -0.75), 2.5));
        f.controller.setWatermarks({mark}, -1);
        f.pick(0);
        LMDoubleSlider *control = slider == "transparency" ? f.panel.waterTranspSlider()
            : slider == "blur"                             ? f.panel.waterShadowRadiusSlider()
            : slider == "x"                                ? f.panel.waterShadowXOffsetSlider()
                                                           : f.panel.waterShadowYOffsetSlider();
        const auto valueOf = [&]() -> LMSetWatermarkValueCommand::Value {
            using Property = LMSetWatermarkValueCommand::Property;
            const Property property = slider != "transparency" ? Property::Shadow
                : text                                         ? Property::Text
                                                               : Property::Transparency;
            return *LMSetWatermarkValueCommand::currentValue(f.controller.document(), f.controller.photo(), 0, property);
        };
        const LMSetWatermarkValueCommand::Value before = valueOf();

        control->setSliderDown(true);
        const int start = control->maximum() / 2;
        for (int step = 1; step <= 20; ++step)
            control->setSliderPosition(start + step);
        control->setSliderDown(false);
        QCOMPARE(f.controller.undo().count(), 1);
        QVERIFY(valueOf() != before);
        f.controller.undo().undo();
        QVERIFY(valueOf() == before);

        control->setFocus();
        QTest::keyClick(control, Qt::Key_Left);
        QTest::keyClick(control, Qt::Key_Left);
        QCOMPARE(f.controller.undo().count(), 2);
    }

    // The placement row shows the pick's mode; anchoring keeps the mark where it is, a new
    // size or grid cell moves it as one undo step each.
    void anchoredMarkShowsAndEditsItsPlacement()
    {
        PanelFixture f;
        f.controller.setWatermarks({ComposeFixture::pictureMark(QRectF(1300, 60, 240, 120),
                                                                ComposeFixture::solidPicture(QSize(2, 1), Qt::red))},
                                   0);
        f.panel.setCommonParameterControlStatus(true);
        LMPlacementControls *controls = f.panel.placementControls();
        QVERIFY(controls->isEnabled());
        QCOMPARE(controls->modeBox()->currentText(), QStringLiteral("Scaled"));
        QVERIFY(controls->sizeBox()->isHidden());

        controls->modeBox()->setCurrentIndex(1);
        emit controls->modeBox()->activated(1);
        const auto mark = f.controller.picked();
        QCOMPARE(mark->placement().cell, 8);
        QCOMPARE(mark->placement().marginPercent, 5.0);
        QCOMPARE(mark->placement().sizePercent, 20.0);
        QCOMPARE(mark->waterInPhotoRect(), QRectF(1300, 60, 240, 120));
        QVERIFY(!controls->sizeBox()->isHidden());
        QCOMPARE(controls->marginBox()->value(), 5.0);

        controls->sizeBox()->setValue(25.0);
        QCOMPARE(mark->waterInPhotoRect(), QRectF(1240, 60, 300, 150));
        f.panel.waterLocationMatrix()->button(1)->click();
        QCOMPARE(mark->waterInPhotoRect(), QRectF(60, 990, 300, 150));
        QCOMPARE(controls->sizeBox()->value(), 25.0);
        QCOMPARE(f.controller.undo().count(), 3);
        f.controller.undo().undo();
        f.controller.undo().undo();
        QCOMPARE(mark->waterInPhotoRect(), QRectF(1300, 60, 240, 120));
        QCOMPARE(controls->sizeBox()->value(), 20.0);
    }
};

LM_REGISTER_TEST(TestWaterParamPanel);
#include "tst_waterparampanel.moc"
