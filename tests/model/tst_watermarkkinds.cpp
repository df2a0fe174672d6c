#include "LMApplyToAll.h"
#include "LMComposeFixture.h"
#include "LMComposeMark.h"
#include "LMPhotoDocument.h"
#include "LMPhotoSnapshot.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTestRegistry.h"
#include "LMWatermarkPreset.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

using namespace ComposeFixture;
using Property = LMWatermarkProperty;

Q_DECLARE_METATYPE(LMWatermarkProperty)

namespace {

// A kind the model does not know: it is placed by a rule of its own (always the
// target's lower-left corner) and drawn as a picture.
class CornerMark : public LMWatermarkBaseItem
{
public:
    std::shared_ptr<LMWatermarkBaseItem> clone() const override
    {
        auto copy = std::make_shared<CornerMark>();
        copyBaseTo(*copy);
        return copy;
    }
    std::optional<QRectF> placedRect(const QSizeF &, const QSizeF &) const override
    {
        return QRectF(QPointF(0, 0), waterInPhotoRect().size());
    }
    LMComposeMark composeMark() const override
    {
        LMComposeMark mark;
        mark.kind = LMComposeMark::Kind::Image;
        copyBaseTo(mark);
        mark.image = solidPicture(QSize(2, 2), Qt::green);
        return mark;
    }
    QString archiveClassName() const override { return QStringLiteral("CornerMark"); }
};

std::shared_ptr<LMTextWatermarkItem> styledText()
{
    auto text = textMark(QRectF(10, 20, 200, 60), QStringLiteral("Tessivo"), 30.0, QColor(200, 30, 30, 128),
                         shadow(QColor(0, 0, 255), QSizeF(3, -2), 4.0), 12.0);
    return text;
}

std::shared_ptr<LMImageWatermarkItem> styledPicture()
{
    auto picture = pictureMark(QRectF(30, 40, 50, 25), solidPicture(QSize(4, 2), Qt::red), 0.4,
                               shadow(Qt::black, QSizeF(1, 1), 2.0), -30.0);
    picture->setImagePath(QStringLiteral("/pictures/logo.png"));
    return picture;
}

} // namespace

// What each kind of watermark answers for itself: its copy, its placement on another
// photo, its compose mark and its properties; a kind the model does not know is kept.
class TestWatermarkKinds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void clonesAreIndependentCopiesOfTheirKind()
    {
        const auto text = styledText();
        const auto picture = styledPicture();
        for (const std::shared_ptr<LMWatermarkBaseItem> &source : LMWatermarkList{text, picture}) {
            const std::shared_ptr<LMWatermarkBaseItem> copy = source->clone();
            QVERIFY(copy && copy != source);
            QCOMPARE(copy->archiveClassName(), source->archiveClassName());
            for (const Property property : {Property::Rect, Property::Angle, Property::Shadow, Property::Transparency,
                                            Property::Text})
                QCOMPARE(copy->value(property), source->value(property));
        }
        const auto textCopy = std::static_pointer_cast<LMTextWatermarkItem>(text->clone());
        QTextCursor(text->textStorage()).insertText(QStringLiteral("later "));
        text->photoShadow().blurRadius = 9.0;
        QCOMPARE(textCopy->textStorage()->toPlainText(), QStringLiteral("Tessivo"));
        QCOMPARE(textCopy->photoShadow().blurRadius, 4.0);
        const auto pictureCopy = std::static_pointer_cast<LMImageWatermarkItem>(picture->clone());
        QCOMPARE(pictureCopy->imagePath(), QStringLiteral("/pictures/logo.png"));
        QCOMPARE(pictureCopy->image(), picture->image());
    }

    // Reference 1000 x 800: the picture rule scales by the smaller ratio, the text rule
    // moves the origin only; without ratios a picture has no place, a text stays.
    void eachKindPlacesByItsRule_data()
    {
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QSizeF>("target");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("picture, narrower") << false << QSizeF(500, 800) << QRectF(50, 225, 100, 50);
        QTest::newRow("text, narrower") << true << QSizeF(500, 800) << QRectF(50, 200, 200, 100);
        QTest::newRow("picture, wider") << false << QSizeF(2000, 1000) << QRectF(275, 250, 250, 125);
        QTest::newRow("picture, no size") << false << QSizeF(0, 0) << QRectF();
        QTest::newRow("text, reference of no size") << true << QSizeF(-1, -1) << QRectF(100, 200, 200, 100);
    }
    void eachKindPlacesByItsRule()
    {
        QFETCH(bool, isText);
        QFETCH(QSizeF, target);
        QFETCH(QRectF, expected);
        std::shared_ptr<LMWatermarkBaseItem> source = isText ? std::shared_ptr<LMWatermarkBaseItem>(styledText())
                                                             : std::shared_ptr<LMWatermarkBaseItem>(styledPicture());
        source->setWaterInPhotoRect(QRectF(100, 200, 200, 100));
        // A negative target stands for a template whose reference had no size.
        const QSizeF reference = target.width() < 0 ? QSizeF(0, 0) : QSizeF(1000, 800);
        const QSizeF onto = target.width() < 0 ? QSizeF(2000, 1600) : target;
        const std::shared_ptr<LMWatermarkBaseItem> copy = source->placedCopy(reference, onto);
        if (expected.isNull()) {
            QVERIFY(!copy);
            return;
        }
        QVERIFY(copy && copy != source);
        QCOMPARE(copy->waterInPhotoRect(), expected);
        QCOMPARE(copy->photoRotDegree(), source->photoRotDegree());
        QCOMPARE(source->waterInPhotoRect(), QRectF(100, 200, 200, 100));
    }

    void propertiesBelongToTheirKinds_data()
    {
        QTest::addColumn<bool>("isText");
        QTest::addColumn<Property>("property");
        QTest::addColumn<bool>("has");
        for (const bool isText : {true, false}) {
            const char *kind = isText ? "text" : "picture";
            QTest::addRow("%s rect", kind) << isText << Property::Rect << true;
            QTest::addRow("%s angle", kind) << isText << Property::Angle << true;
            QTest::addRow("%s shadow", kind) << isText << Property::Shadow << true;
            QTest::addRow("%s transparency", kind) << isText << Property::Transparency << !isText;
            QTest::addRow("%s text", kind) << isText << Property::Text << isText;
        }
    }
    void propertiesBelongToTheirKinds()
    {
        QFETCH(bool, isText);
        QFETCH(Property, property);
        QFETCH(bool, has);
        LMPhotoDocument document;
        document.appendPhotos({LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, QStringLiteral("p.png"), QSize(40, 30)))});
        const std::shared_ptr<LMImageItemDataItem> photo = document.photo(0);
        const std::shared_ptr<LMWatermarkBaseItem> mark = isText ? std::shared_ptr<LMWatermarkBaseItem>(styledText())
                                                                 : std::shared_ptr<LMWatermarkBaseItem>(styledPicture());
        document.insertWatermark(photo, 0, mark);
        QCOMPARE(mark->hasProperty(property), has);
        const std::optional<LMWatermarkValue> value = mark->value(property);
        QCOMPARE(value.has_value(), has);
        const LMWatermarkValue other = has ? *value : LMWatermarkValue(QRectF());
        const quint64 revision = photo->revision();
        QCOMPARE(document.setWatermarkValue(photo, 0, property, other), has);
        QCOMPARE(photo->revision() > revision, has);
        // A value of another type is refused whatever the kind.
        QVERIFY(!document.setWatermarkValue(photo, 0, property, LMWatermarkValue(std::in_place_type<LMShadow>))
                || property == Property::Shadow);
    }

    // An entry of a kind the model does not know is drawn and copied like the others.
    void anUnknownKindIsKeptEverywhere()
    {
        LMPhotoDocument document;
        document.appendPhotos({LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, QStringLiteral("a.png"), QSize(100, 80))),
                               LMImageItemDataItem::initWithPathFile(writePhoto(m_dir, QStringLiteral("b.png"), QSize(200, 80)))});
        const std::shared_ptr<LMImageItemDataItem> reference = document.photo(0);
        auto corner = std::make_shared<CornerMark>();
        corner->setWaterInPhotoRect(QRectF(85, 5, 10, 10));
        document.insertWatermark(reference, 0, styledPicture());
        document.insertWatermark(reference, 1, corner);
        document.insertWatermark(reference, 2, styledText());

        // The index left out while a text is edited leaves out a text only.
        QCOMPARE(reference->snapshotForSave().markCount(), 3);
        QCOMPARE(LMPhotoSnapshot::capture(reference->pathFile(), reference->photoSize(), reference->arrWaterObj(), 1)
                     .markCount(), 3);
        QCOMPARE(LMPhotoSnapshot::capture(reference->pathFile(), reference->photoSize(), reference->arrWaterObj(), 2)
                     .markCount(), 2);
        const QImage composed = reference->snapshotForSave().composeForSave();
        QVERIFY(near(photoPixel(composed, 90, 10), Qt::green, 0));

        QVERIFY(LMApplyToAll::apply(document, reference));
        const LMWatermarkList &copies = document.photo(1)->arrWaterObj();
        QCOMPARE(copies.size(), 3);
        QCOMPARE(copies.at(1)->archiveClassName(), QStringLiteral("CornerMark"));
        QVERIFY(copies.at(1) != corner);
        QCOMPARE(copies.at(1)->waterInPhotoRect(), QRectF(0, 0, 10, 10));

        // A preset cannot keep it: refused with a message where it would enter, not left out.
        QString error;
        QVERIFY(!LMWatermarkPreset::fromPhoto(*reference, &error));
        QVERIFY2(error.contains(QStringLiteral("kind")), qPrintable(error));
        document.removeWatermark(reference, 1);
        QVERIFY(LMWatermarkPreset::fromPhoto(*reference, &error));
    }
};

LM_REGISTER_TEST(TestWatermarkKinds);
#include "tst_watermarkkinds.moc"
