/*
 * Checks text and image watermark items, first in memory and then through the keyed archive.
 * Sample items are archived, decoded and compared field by field, with text compared as
 * LMRichText. For damage tests the archive's CBOR is parsed, one map deep inside it is changed,
 * and the result is encoded again, so the rest of the archive stays valid. Decoding is expected to
 * fall back per key or per attribute, and to give null when the data as a whole can't be read.
 */
#include "LMFontSizeRows.h"
#include "LMImageWatermarkItem.h"
#include "LMKeyedArchive.h"
#include "LMRichText.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>

// Lets addColumn and QFETCH carry a text format as a test column.
Q_DECLARE_METATYPE(QTextCharFormat)

namespace {

// Each field differs from a new shadow's, so a field lost on the way shows up. The fractions are
// exact in binary.
LMShadow sampleShadow()
{
    LMShadow shadow;
    shadow.color = QColor(12, 34, 56, 78);
    shadow.offset = QSizeF(-3.5, 2.25);
    shadow.blurRadius = 6.75;
    return shadow;
}

// A text watermark with two styled runs over two blocks and every base field set.
std::shared_ptr<LMTextWatermarkItem> sampleTextItem()
{
    auto item = std::make_shared<LMTextWatermarkItem>();
    item->setPhotoShadow(sampleShadow());
    item->setPhotoRotDegree(-37.5);
    item->setWaterInPhotoRect(QRectF(120.5, 80.25, 640.0, 96.125));
    QTextCursor cursor(item->textStorage());
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("DejaVu Serif")});
    big.setFontPointSize(96.5);
    big.setForeground(QColor(255, 255, 255, 160));
    cursor.insertText(QStringLiteral("\u00a9 Tessivo"), big);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The new block's own format is the big one while its run is small, so mixing up the two
    // formats would be noticed.
    cursor.insertBlock(centred, big);
    QTextCharFormat small = big;
    small.setFontPointSize(24.0);
    small.setFontItalic(true);
    cursor.insertText(QStringLiteral("2026"), small);
    return item;
}

// Callers must check the result before use, as a failed decode gives a null pointer.
std::shared_ptr<LMTextWatermarkItem> roundTrip(const LMTextWatermarkItem &item)
{
    return LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(
        LMKeyedArchiver::archivedDataWithRootObject(item));
}

// value with edit applied to the map reached by following path: a string steps into
// a map's key, a number into an array's element.
QCborValue editedAt(const QCborValue &value, QVariantList path, const std::function<void(QCborMap &)> &edit)
{
    // At the end of the path the value is taken as a map. toMap() gives an empty map for anything
    // else, so a wrong path raises no error here and callers have to check that they reached the
    // right place.
    if (path.isEmpty()) {
        QCborMap map = value.toMap();
        edit(map);
        return map;
    }
    // The path is passed by value, so taking a step shortens only this call's copy.
    const QVariant step = path.takeFirst();
    if (step.typeId() == QMetaType::Int) {
        QCborArray array = value.toArray();
        // CBOR containers are values: changing a nested one alters a copy. Each level therefore
        // puts the edited child back and returns its own container, up to the outermost.
        array[step.toInt()] = editedAt(array.at(step.toInt()), path, edit);
        return array;
    }
    QCborMap map = value.toMap();
    map.insert(step.toString(), editedAt(map.value(step.toString()), path, edit));
    return map;
}

// Archives item and changes a single map of the result. As it starts from the item each time, a
// second change must be made with editedAt on the first call's result.
QByteArray editedArchive(const LMCoding &item, const QVariantList &path, const std::function<void(QCborMap &)> &edit)
{
    const QCborValue archive = QCborValue::fromCbor(LMKeyedArchiver::archivedDataWithRootObject(item));
    return editedAt(archive, path, edit).toCbor();
}

// An archive holds its objects under "keys", the main one as "root". Each object is a map with its
// "class" and its own "keys", so this path ends at the fields of the archived item.
const QVariantList kRootKeysPath{QStringLiteral("keys"), QStringLiteral("root"), QStringLiteral("keys")};

// The archive of item with one key of the root object replaced, or removed when
// value is undefined.
QByteArray withRootKey(const LMCoding &item, const QString &key, const QCborValue &value)
{
    return editedArchive(item, kRootKeysPath, [&](QCborMap &keys) {
        if (value.isUndefined())
            keys.remove(key);
        else
            keys.insert(key, value);
    });
}

// QTextDocument has no comparison of content, so tests compare this value instead.
LMRichText richTextOf(const LMTextWatermarkItem &item)
{
    return LMRichText::fromDocument(*item.textStorage());
}
} // namespace

class TestWatermarkDefaults : public QObject
{
    Q_OBJECT

private slots:
    void newItemsHaveTheirDefaults()
    {
        LMTextWatermarkItem text;
        QVERIFY(text.textStorage()->isEmpty());
        // A new item starts at 8 by 8, whereas an item decoded without a rectangle gets 0 by 0;
        // the archive tests rely on that difference.
        QCOMPARE(text.waterInPhotoRect(), QRectF(0, 0, 8, 8));
        QCOMPARE(text.photoRotDegree(), 0.0);
        QCOMPARE(text.photoShadow().offset, QSizeF(0, 0));
        QCOMPARE(text.photoShadow().blurRadius, 0.0);
        // QColor keeps 16 bits per channel, and 65535 / 3 = 21845 exactly, so one third comes back
        // unchanged.
        QCOMPARE(text.photoShadow().color.alphaF(), 1.0f / 3.0f);
        QCOMPARE(text.photoShadow().color.rgb(), qRgb(0, 0, 0));

        LMImageWatermarkItem image;
        QVERIFY(image.image().isNull());
        QCOMPARE(image.image().size(), QSize(0, 0));
        QVERIFY(image.imagePath().isEmpty());
        QCOMPARE(image.transparency(), 1.0);
        QCOMPARE(image.waterInPhotoRect(), QRectF(0, 0, 8, 8));
        QCOMPARE(image.photoRotDegree(), 0.0);
        QCOMPARE(image.photoShadow(), LMShadow());
    }

    void shadowIsStoredAsACopyAndHandedOutAsTheItemsOwn()
    {
        LMImageWatermarkItem item;
        LMShadow given = sampleShadow();
        item.setPhotoShadow(given);
        // Changing the caller's shadow after the call shows whether the item kept a copy or a link
        // to it.
        given.blurRadius = 99.0;
        given.color = Qt::red;
        QCOMPARE(item.photoShadow(), sampleShadow());

        // On an item that isn't const, photoShadow() gives access to the stored shadow itself, so
        // a field can be set in place without calling the setter.
        item.photoShadow().offset = QSizeF(4, -4);
        QCOMPARE(item.photoShadow().offset, QSizeF(4, -4));
    }

    void textIsStoredAsACopy()
    {
        QTextDocument given;
        QTextCursor cursor(&given);
        QTextCharFormat red;
        red.setForeground(Qt::red);
        cursor.insertText(QStringLiteral("Beach"), red);

        LMTextWatermarkItem item;
        // Kept only to compare addresses. Setting the text gives the item another document, so a
        // pointer fetched earlier no longer leads to the item's text.
        QTextDocument *before = item.textStorage();
        item.setTextStorage(given);
        QVERIFY(item.textStorage() != &given);
        QVERIFY(item.textStorage() != before);
        const LMRichText stored = richTextOf(item);
        QVERIFY(stored == LMRichText::fromDocument(given));

        // Changes both the text and the colour of the source, as a copy could share either one.
        cursor.insertText(QStringLiteral(" 2026"));
        cursor.select(QTextCursor::Document);
        QTextCharFormat blue;
        blue.setForeground(Qt::blue);
        cursor.mergeCharFormat(blue);
        QVERIFY(richTextOf(item) == stored);
        QCOMPARE(item.textStorage()->toPlainText(), QStringLiteral("Beach"));

        // The item's own document is the one editors change.
        QTextCursor(item.textStorage()).insertText(QStringLiteral("> "));
        QCOMPARE(item.textStorage()->toPlainText(), QStringLiteral("> Beach"));

        // The source now reads "Beach 2026" in blue, so the overload taking a value has to replace
        // the stored "Beach", to which "> " was added.
        const LMRichText value = LMRichText::fromDocument(given);
        item.setTextStorage(value);
        QVERIFY(richTextOf(item) == value);
    }
};

// Covers what must survive archiving, what a damaged key or attribute turns into, and how broken
// bytes are handled.
class TestWatermarkArchive : public QObject
{
    Q_OBJECT

private slots:
    void textWatermarkRoundTripsWithItsClass()
    {
        const auto item = sampleTextItem();
        const QByteArray data = LMKeyedArchiver::archivedDataWithRootObject(*item);
        // No class is named in this call, so the type of the result comes from the class name
        // written in the archive. The cast below shows that a real text item was built, not just
        // its base.
        const auto decoded = LMKeyedUnarchiver::unarchiveObjectWithData(data);
        QVERIFY(decoded);
        QCOMPARE(decoded->archiveClassName(), QStringLiteral("LMTextWatermarkItem"));
        const auto text = std::dynamic_pointer_cast<LMTextWatermarkItem>(decoded);
        QVERIFY(text);
        QCOMPARE(text->photoShadow(), sampleShadow());
        QCOMPARE(text->photoRotDegree(), -37.5);
        QCOMPARE(text->waterInPhotoRect(), QRectF(120.5, 80.25, 640.0, 96.125));
        QVERIFY(richTextOf(*text) == richTextOf(*item));
        QCOMPARE(text->textStorage()->toHtml(), item->textStorage()->toHtml());
        QCOMPARE(text->textStorage()->defaultFont(), item->textStorage()->defaultFont());
    }

    // Pins the names as they are stored. A renamed key would still round-trip within one build,
    // but archives written before would decode it as missing and fall back to the default.
    void theArchiveUsesTheWatermarkKeys()
    {
        const QCborMap archive =
            QCborValue::fromCbor(LMKeyedArchiver::archivedDataWithRootObject(*sampleTextItem())).toMap();
        const QCborMap root = archive.value(QStringLiteral("keys")).toMap().value(QStringLiteral("root")).toMap();
        QCOMPARE(root.value(QStringLiteral("class")).toString(), QStringLiteral("LMTextWatermarkItem"));
        const QCborMap keys = root.value(QStringLiteral("keys")).toMap();
        QStringList names;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            names.append(it.key().toString());
        // Sorted so that the order in which the keys were encoded doesn't matter. Comparing the
        // whole list also catches a key too many.
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("LMPhotoRotDegree"), QStringLiteral("LMPhotoShadow"),
                                     QStringLiteral("LMTextStorage"), QStringLiteral("LMWaterInPhotoRect")}));
        QCOMPARE(QString(kLMPhotoShadow), QStringLiteral("LMPhotoShadow"));
        QCOMPARE(QString(kLMTextStorage), QStringLiteral("LMTextStorage"));
    }

    // Each row starts from an empty format and sets one attribute or a small related group, so a
    // failing row names what was lost.
    void everyTextAttributeSurvives_data()
    {
        QTest::addColumn<QTextCharFormat>("format");
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
        QTest::newRow("family") << f;
        f = {};
        f.setFontFamilies({QStringLiteral("DejaVu Sans")});
        f.setFontStyleName(QStringLiteral("Bold Oblique"));
        QTest::newRow("typeface") << f;
        f = {};
        f.setFontPointSize(37.75);
        QTest::newRow("fractional size") << f;
        f = {};
        // Sizes are relative to large photos, so a value this big must come back as it is and not
        // be clamped.
        f.setFontPointSize(2400.0);
        QTest::newRow("size of a large photo") << f;
        f = {};
        f.setFontWeight(QFont::DemiBold);
        QTest::newRow("weight") << f;
        f = {};
        f.setFontItalic(true);
        QTest::newRow("italic") << f;
        f = {};
        f.setFontUnderline(true);
        QTest::newRow("underline") << f;
        f = {};
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        f.setUnderlineColor(QColor(1, 2, 3, 4));
        QTest::newRow("wave underline in colour") << f;
        f = {};
        f.setFontStrikeOut(true);
        QTest::newRow("strike-through") << f;
        f = {};
        // An attribute set to false is still a stored property, unlike one never set. Dropping it
        // would let the text take the setting from the default font.
        f.setFontItalic(false);
        f.setFontStrikeOut(false);
        QTest::newRow("explicitly off") << f;
        f = {};
        f.setForeground(QColor(255, 0, 128, 77));
        QTest::newRow("foreground with alpha") << f;
        f = {};
        f.setForeground(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f / 3.0f));
        QTest::newRow("foreground in floats") << f;
        f = {};
        // A fully clear colour must stay apart from having no background at all.
        f.setBackground(QColor(255, 255, 255, 0));
        QTest::newRow("clear background") << f;
        f = {};
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(2.5);
        f.setFontWordSpacing(-1.25);
        f.setFontCapitalization(QFont::SmallCaps);
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        QTest::newRow("spacing and capitals") << f;
        f = {};
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setStyleName(QStringLiteral("Bold Italic"));
        font.setPointSizeF(55.5);
        font.setUnderline(true);
        // Writes the font's attributes into the format in one go, so many properties have to
        // survive together.
        f.setFont(font);
        QTest::newRow("whole font set at once") << f;
    }
    void everyTextAttributeSurvives()
    {
        QFETCH(QTextCharFormat, format);
        LMTextWatermarkItem item;
        // Beyond plain letters, the text holds accents, a line separator that must not start a new
        // block, and a character that takes two UTF-16 units and must not be cut apart.
        QTextCursor(item.textStorage()).insertText(QStringLiteral("Strand \u00e9t\u00e9\u2028\U0001F30A"), format);

        const auto decoded = roundTrip(item);
        QVERIFY(decoded);
        QCOMPARE(decoded->textStorage()->toPlainText(), item.textStorage()->toPlainText());
        const LMRichText rich = richTextOf(*decoded);
        QCOMPARE(rich.blocks().size(), 1);
        QCOMPARE(rich.blocks().first().fragments.size(), 1);
        const QTextCharFormat got = rich.blocks().first().fragments.first().format;
        // Comparing the full property maps finds attributes that decoding added as well as those
        // it lost.
        QCOMPARE(got.properties(), format.properties());
        QCOMPARE(got.font(), format.font());
        QVERIFY(rich == richTextOf(item));
    }

    void paragraphsAndDefaultFontSurvive()
    {
        LMTextWatermarkItem item;
        QFont base(QStringLiteral("DejaVu Sans"));
        base.setPointSizeF(72.25);
        item.textStorage()->setDefaultFont(base);
        QTextCursor cursor(item.textStorage());
        cursor.insertText(QStringLiteral("first"));
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignRight);
        block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        block.setTopMargin(4.5);
        block.setIndent(2);
        QTextCharFormat end;
        end.setFontPointSize(10);
        cursor.insertBlock(block, end);
        // Repeats the current block's format for a third paragraph. The last two have no runs at
        // all, so their formats can survive only if they are stored with the block.
        cursor.insertBlock();

        const auto decoded = roundTrip(item);
        QVERIFY(decoded);
        QCOMPARE(decoded->textStorage()->blockCount(), 3);
        QCOMPARE(decoded->textStorage()->defaultFont(), base);
        QCOMPARE(decoded->textStorage()->begin().next().blockFormat().properties(),
                 item.textStorage()->begin().next().blockFormat().properties());
        QVERIFY(richTextOf(*decoded) == richTextOf(item));
    }

    void imageWatermarkKeepsItsClassAndBaseFields()
    {
        LMImageWatermarkItem item;
        item.setPhotoShadow(sampleShadow());
        item.setPhotoRotDegree(12.0);
        item.setWaterInPhotoRect(QRectF(1, 2, 3, 4));
        item.setImagePath(QStringLiteral("/pictures/logo.png"));
        item.setTransparency(0.25);
        // Mixes both item classes and a null entry in a list typed by their common base.
        const QList<std::shared_ptr<LMWatermarkBaseItem>> list{sampleTextItem(),
                                                              std::shared_ptr<LMWatermarkBaseItem>(),
                                                              std::make_shared<LMImageWatermarkItem>()};
        LMKeyedArchiver archiver;
        archiver.encodeObject(QStringLiteral("image"), &item);
        archiver.encodeObjectArray(QStringLiteral("list"), list);
        LMKeyedUnarchiver unarchiver(archiver.encodedData());

        const auto image = unarchiver.decodeObjectOfClass<LMImageWatermarkItem>(QStringLiteral("image"));
        QVERIFY(image);
        QCOMPARE(image->photoShadow(), sampleShadow());
        QCOMPARE(image->photoRotDegree(), 12.0);
        QCOMPARE(image->waterInPhotoRect(), QRectF(1, 2, 3, 4));
        // Only the base's fields are archived.
        QVERIFY(image->imagePath().isEmpty());
        // The item had 0.25, so the start value shows that decoding builds a new item and fills
        // only what was archived.
        QCOMPARE(image->transparency(), 1.0);

        const auto decoded = unarchiver.decodeObjectArrayOfClass<LMWatermarkBaseItem>(QStringLiteral("list"));
        // The list as a whole can fail to decode, which is checked before looking at its entries.
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), 3);
        QVERIFY(std::dynamic_pointer_cast<LMTextWatermarkItem>(decoded->at(0)));
        // The null entry keeps its place, so positions after it still match the list that was
        // encoded.
        QVERIFY(!decoded->at(1));
        QVERIFY(std::dynamic_pointer_cast<LMImageWatermarkItem>(decoded->at(2)));
    }

    // A key missing or holding a value of the wrong type decodes as the key's default
    // and leaves the other keys as they were.
    void damagedKeysDecodeAsDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QCborValue>("value");
        // A default QCborValue is undefined, which withRootKey takes as the request to remove the
        // key.
        const QCborValue missing;
        // A well-formed object of a known class, but not the class expected for a shadow or a
        // text. It shows that the class is checked, not only the shape.
        const QCborValue wrongObject(QCborMap{{QStringLiteral("class"), QStringLiteral("LMTextWatermarkItem")},
                                              {QStringLiteral("keys"), QCborMap()}});
        QTest::newRow("no shadow") << QString(kLMPhotoShadow) << missing;
        QTest::newRow("shadow is a number") << QString(kLMPhotoShadow) << QCborValue(3.0);
        QTest::newRow("shadow of another class") << QString(kLMPhotoShadow) << wrongObject;
        QTest::newRow("no rotation") << QString(kLMPhotoRotDegree) << missing;
        QTest::newRow("rotation is text") << QString(kLMPhotoRotDegree) << QCborValue(QStringLiteral("45"));
        // The type is right here and the value is not: NaN is a double but no usable angle, so it
        // falls back to 0.
        QTest::newRow("rotation is nan") << QString(kLMPhotoRotDegree) << QCborValue(qQNaN());
        QTest::newRow("no rectangle") << QString(kLMWaterInPhotoRect) << missing;
        // A rectangle needs four numbers; a shorter array is refused whole, not filled up with
        // zeros.
        QTest::newRow("rectangle of two") << QString(kLMWaterInPhotoRect) << QCborValue(QCborArray{1.0, 2.0});
        QTest::newRow("rectangle is null") << QString(kLMWaterInPhotoRect) << QCborValue(nullptr);
        QTest::newRow("no text") << QString(kLMTextStorage) << missing;
        QTest::newRow("text is a string") << QString(kLMTextStorage) << QCborValue(QStringLiteral("x"));
        QTest::newRow("text of another class") << QString(kLMTextStorage) << wrongObject;
    }
    void damagedKeysDecodeAsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QCborValue, value);
        const auto item = sampleTextItem();
        const auto decoded =
            LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(withRootKey(*item, key, value));
        QVERIFY(decoded);
        // Only the field whose key was damaged may differ. For "rotation is text" the angle
        // becomes 0 while shadow, rectangle and text still equal the sample.
        QCOMPARE(decoded->photoShadow(), key == kLMPhotoShadow ? LMShadow() : sampleShadow());
        QCOMPARE(decoded->photoRotDegree(), key == kLMPhotoRotDegree ? 0.0 : -37.5);
        QCOMPARE(decoded->waterInPhotoRect(),
                 key == kLMWaterInPhotoRect ? QRectF(0, 0, 0, 0) : QRectF(120.5, 80.25, 640.0, 96.125));
        // Even without readable text the item must own a document, since callers use textStorage()
        // without a null check.
        QVERIFY(decoded->textStorage());
        if (key == kLMTextStorage)
            QVERIFY(decoded->textStorage()->isEmpty());
        else
            QVERIFY(richTextOf(*decoded) == richTextOf(*item));
    }

    void damagedTextAttributesAreDropped_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QCborValue>("value");
        QTest::newRow("size zero") << QStringLiteral("fontPointSize") << QCborValue(0.0);
        QTest::newRow("size negative") << QStringLiteral("fontPointSize") << QCborValue(-12.0);
        // Far outside any real size, so the attribute is dropped and not clamped to the limit.
        QTest::newRow("size absurd") << QStringLiteral("fontPointSize") << QCborValue(1e300);
        QTest::newRow("size as text") << QStringLiteral("fontPointSize") << QCborValue(QStringLiteral("12"));
        QTest::newRow("weight out of range") << QStringLiteral("fontWeight") << QCborValue(5000);
        QTest::newRow("underline style unknown") << QStringLiteral("underlineStyle") << QCborValue(99);
        // CBOR has a boolean type of its own, so the integer 1 doesn't count as true.
        QTest::newRow("italic as number") << QStringLiteral("fontItalic") << QCborValue(1);
        // One bad entry makes the whole list of families invalid; "a" is not kept by itself.
        QTest::newRow("families with a number") << QStringLiteral("fontFamilies") << QCborValue(QCborArray{QStringLiteral("a"), 1});
        QTest::newRow("colour of three") << QStringLiteral("foregroundColor") << QCborValue(QCborArray{1, 2, 3});
    }
    void damagedTextAttributesAreDropped()
    {
        QFETCH(QString, attribute);
        QFETCH(QCborValue, value);
        LMTextWatermarkItem item;
        QTextCharFormat format;
        // Gives the run a key known to be there, by which the edit below can tell that it reached
        // the right map.
        format.setFontItalic(true);
        QTextCursor(item.textStorage()).insertText(QStringLiteral("x"), format);
        // The keys of the first run's format.
        const QVariantList path = kRootKeysPath
            + QVariantList{QString(kLMTextStorage), QStringLiteral("keys"), QStringLiteral("LMBlocks"), 0,
                           QStringLiteral("keys"), QStringLiteral("LMFragments"), 0, QStringLiteral("keys"),
                           QStringLiteral("LMCharFormat"), QStringLiteral("keys")};
        // editedAt makes empty maps along a wrong path. The run would then stay undamaged, so the
        // test has to know that the edit hit the stored format.
        bool found = false;
        const QByteArray damaged = editedArchive(item, path, [&](QCborMap &keys) {
            found = keys.contains(QStringLiteral("fontItalic"));
            // With italic gone, the damaged attribute is the only one left. A format without
            // properties then proves that it was dropped.
            keys.remove(QStringLiteral("fontItalic"));
            keys.insert(attribute, value);
        });
        QVERIFY(found);
        const auto decoded = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(damaged);
        QVERIFY(decoded);
        // Losing an attribute must not cost the run its text.
        QCOMPARE(decoded->textStorage()->toPlainText(), QStringLiteral("x"));
        const LMRichText rich = richTextOf(*decoded);
        QVERIFY(rich.blocks().first().fragments.first().format.properties().isEmpty());
    }

    // The shared rows have to provide the columns "size" and "expected" as doubles, because the
    // test fetches them by these names.
    void storedFontSizesAreClampedToTheLimit_data() { addFontSizesAroundTheLimit(); }
    void storedFontSizesAreClampedToTheLimit()
    {
        QFETCH(double, size);
        QFETCH(double, expected);
        LMTextWatermarkItem item;
        QTextCharFormat format;
        // Any valid size will do; it is overwritten in the archive below. Editing the archive puts
        // the size there directly, past whatever the item or its encoder would do to it.
        format.setFontPointSize(12.0);
        QTextCursor(item.textStorage()).insertText(QStringLiteral("x"), format);
        QFont stored(QStringLiteral("DejaVu Sans"));
        stored.setPointSizeF(size);
        // Stored by a version without the limit: the run and the default font at size.
        const QVariantList textKeys = kRootKeysPath + QVariantList{QString(kLMTextStorage), QStringLiteral("keys")};
        const QByteArray withFont = editedArchive(item, textKeys, [&](QCborMap &keys) {
            // The default font is stored in the text form of QFont::toString().
            keys.insert(QStringLiteral("LMDefaultFont"), stored.toString());
        });
        const QVariantList runKeys = textKeys
            + QVariantList{QStringLiteral("LMBlocks"), 0, QStringLiteral("keys"), QStringLiteral("LMFragments"), 0,
                           QStringLiteral("keys"), QStringLiteral("LMCharFormat"), QStringLiteral("keys")};
        // Works on the result of the first edit, so the archive ends up with both the default font
        // and the run at the tested size.
        const QCborValue withRun = editedAt(QCborValue::fromCbor(withFont), runKeys,
                                            [&](QCborMap &keys) { keys.insert(QStringLiteral("fontPointSize"), size); });

        const auto decoded = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(withRun.toCbor());
        QVERIFY(decoded);
        // The document belongs to the decoded item, so this reference is good only while decoded
        // is alive.
        const QTextDocument &text = *decoded->textStorage();
        QCOMPARE(text.defaultFont().pointSizeF(), expected);
        // The default font and the run are stored in different places, so each needs its own check
        // that the limit is applied.
        QCOMPARE(text.firstBlock().begin().fragment().charFormat().fontPointSize(), expected);
    }

    // Damaged input may decode to null or to a watermark, but it must never crash or give an
    // object of another kind.
    void truncatedOrDamagedArchivesNeverBreak()
    {
        const QByteArray data = LMKeyedArchiver::archivedDataWithRootObject(*sampleTextItem());
        // Tries each proper prefix, from no bytes up to one byte short. The full length is left
        // out because it is valid.
        for (qsizetype length = 0; length < data.size(); ++length)
            QVERIFY(!LMKeyedUnarchiver::unarchiveObjectWithData(data.left(length)));

        // A fixed seed makes every run damage the same bytes as long as the archive is unchanged,
        // so a failure can be repeated.
        QRandomGenerator random(1311);
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = data;
            // The upper bound is exclusive, so one to five bytes are overwritten. A byte can be
            // hit twice or get the value it already had, so some rounds may leave the archive
            // readable.
            for (int flips = random.bounded(1, 6); flips > 0; --flips)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            const auto decoded = LMKeyedUnarchiver::unarchiveObjectWithData(damaged);
            // Null is an accepted outcome, so only a decoded object is looked at further. Damage
            // inside a text or number can leave a valid item with other values, which is why no
            // field is compared.
            if (decoded)
                QVERIFY(std::dynamic_pointer_cast<LMWatermarkBaseItem>(decoded));
        }
    }
};

LM_REGISTER_TEST(TestWatermarkDefaults);
// The moc output is included after the classes because they are declared in a source file and not
// in a header.
LM_REGISTER_TEST(TestWatermarkArchive);
#include "tst_watermarkitems.moc"
