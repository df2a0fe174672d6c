/*
 * Checks that a keyed archive gives back what was put in, and that unusable data gives defaults or
 * no object instead of a failure. Small node classes are encoded and decoded through the same
 * registration that other archived classes use, while hand-built CBOR maps supply shapes for the
 * reader to refuse. Two levels of failure are kept apart: a bad value spoils only its own key in a
 * valid archive, whereas a bad envelope makes the whole unarchiver invalid. The later cases go on
 * to nesting depth, false length claims, cut data and random damage.
 */
#include "LMKeyedArchive.h"
#include "LMTestRegistry.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QRandomGenerator>
#include <QTest>
#include <stdexcept>

namespace {

// A tree of named nodes: one optional child and a list of children.
class TestNode : public LMCoding
{
public:
    // This name is written with each node and must match the one asked for when reading. Test rows
    // below also spell it out as text, so a change here has to be made there too.
    static constexpr QLatin1StringView kArchiveClassName{"TestNode"};

    QString name;
    std::shared_ptr<TestNode> child;
    QList<std::shared_ptr<TestNode>> children;

    QString archiveClassName() const override { return kArchiveClassName; }
    // The child may be null, as it is at the end of a chain, and the list may hold null entries.
    // The keys must stay the same as those in initWithCoder.
    void encodeWithCoder(LMKeyedArchiver &coder) const override
    {
        coder.encodeString(QStringLiteral("name"), name);
        coder.encodeObject(QStringLiteral("child"), child.get());
        coder.encodeObjectArray(QStringLiteral("children"), children);
    }
    // A node is returned even when its keys are missing: the name is then empty, the child null
    // and the list empty. A child that cannot be decoded therefore ends the chain but does not
    // lose its parent.
    static std::shared_ptr<TestNode> initWithCoder(LMKeyedUnarchiver &coder)
    {
        auto node = std::make_shared<TestNode>();
        node->name = coder.decodeString(QStringLiteral("name"));
        node->child = coder.decodeObjectOfClass<TestNode>(QStringLiteral("child"));
        node->children = coder.decodeObjectArrayOfClass<TestNode>(QStringLiteral("children"))
                             .value_or(QList<std::shared_ptr<TestNode>>());
        return node;
    }

    // A chain of depth nodes, each the child of the one before.
    static std::shared_ptr<TestNode> chain(int depth)
    {
        // The root is made before the loop, so a depth of 0 or less still gives one node. A depth
        // of 3 gives nodes named "0", "1" and "2".
        auto root = std::make_shared<TestNode>();
        root->name = QStringLiteral("0");
        // A plain pointer is enough to walk along, since each node is owned by the one before it
        // and the root is held here.
        TestNode *last = root.get();
        for (int i = 1; i < depth; ++i) {
            last->child = std::make_shared<TestNode>();
            last->child->name = QString::number(i);
            last = last->child.get();
        }
        return root;
    }
    // Counts the node passed in as well, and gives 0 for null, so a failed decode shows up as a
    // wrong length and not as a crash.
    static int chainLength(const TestNode *node)
    {
        int length = 0;
        for (; node; node = node->child.get())
            ++length;
        return length;
    }
};
// Lets the unarchiver find the class by its stored name. UnknownNode shows what happens to a name
// without this: no object is made.
LM_REGISTER_ARCHIVE_CLASS(TestNode);

// Its decoding fails with an exception.
class ThrowingNode : public LMCoding
{
public:
    static constexpr QLatin1StringView kArchiveClassName{"ThrowingNode"};
    QString archiveClassName() const override { return kArchiveClassName; }
    // No keys are written, so the archive holds little more than the class name. That is enough to
    // reach the decoder below, which throws.
    void encodeWithCoder(LMKeyedArchiver &) const override {}
    static std::shared_ptr<ThrowingNode> initWithCoder(LMKeyedUnarchiver &)
    {
        throw std::runtime_error("cannot decode");
    }
};
LM_REGISTER_ARCHIVE_CLASS(ThrowingNode);

// A node whose class no one registered.
class UnknownNode : public TestNode
{
public:
    // Only the name differs from TestNode. The contents are encoded in the same way, so a failed
    // decode can be put down to the name.
    QString archiveClassName() const override { return QStringLiteral("NoSuchClass"); }
};

// Puts one value of each simple kind under a key named after the kind. The values lean towards
// edge cases: the lowest 64-bit integer, a character outside the basic Unicode plane, an empty
// string within a list, a rectangle of no height. The tests use these keys by name.
QByteArray archiveOfEveryKind()
{
    LMKeyedArchiver archiver;
    archiver.encodeDouble(QStringLiteral("double"), -12.625);
    archiver.encodeInt64(QStringLiteral("int64"), std::numeric_limits<qint64>::min());
    archiver.encodeBool(QStringLiteral("bool"), true);
    archiver.encodeString(QStringLiteral("string"), QStringLiteral("Strand \u00e9t\u00e9 \U0001F30A"));
    archiver.encodeStringList(QStringLiteral("strings"), {QStringLiteral("a"), QString(), QStringLiteral("c")});
    // The length is given because the data begins with a zero byte; without it the array would end
    // before its first byte.
    archiver.encodeData(QStringLiteral("data"), QByteArray("\0\1\2\xff", 4));
    archiver.encodeRect(QStringLiteral("rect"), QRectF(-1.5, 2.25, 300.125, 0.0));
    archiver.encodeSize(QStringLiteral("size"), QSizeF(3000, 2000));
    archiver.encodeColor(QStringLiteral("color"), QColor(10, 20, 30, 40));
    return archiver.encodedData();
}

QByteArray cbor(const QCborValue &value)
{
    return value.toCbor();
}

// Builds the envelope by hand, with a valid format name and version, so that a test can place
// values in it that the archiver itself would not write, or spoil one field at a time.
QCborMap archiveMap(const QCborMap &keys)
{
    return QCborMap{{QStringLiteral("format"), QStringLiteral("LMKeyedArchive")},
                    {QStringLiteral("version"), 1},
                    {QStringLiteral("keys"), keys}};
}

} // namespace

class TestKeyedArchive : public QObject
{
    Q_OBJECT

private slots:
    void everyValueKindRoundTrips()
    {
        LMKeyedUnarchiver unarchiver(archiveOfEveryKind());
        QVERIFY(unarchiver.isValid());
        QCOMPARE(unarchiver.decodeDouble(QStringLiteral("double")), -12.625);
        QCOMPARE(unarchiver.decodeInt64(QStringLiteral("int64")), std::numeric_limits<qint64>::min());
        QCOMPARE(unarchiver.decodeBool(QStringLiteral("bool")), true);
        QCOMPARE(unarchiver.decodeString(QStringLiteral("string")), QStringLiteral("Strand \u00e9t\u00e9 \U0001F30A"));
        QCOMPARE(unarchiver.decodeStringList(QStringLiteral("strings")),
                 QStringList({QStringLiteral("a"), QString(), QStringLiteral("c")}));
        QCOMPARE(unarchiver.decodeData(QStringLiteral("data")), QByteArray("\0\1\2\xff", 4));
        QCOMPARE(unarchiver.decodeRect(QStringLiteral("rect")), QRectF(-1.5, 2.25, 300.125, 0.0));
        QCOMPARE(unarchiver.decodeSize(QStringLiteral("size")), QSizeF(3000, 2000));
        QCOMPARE(unarchiver.decodeColor(QStringLiteral("color")), QColor(10, 20, 30, 40));
        QVERIFY(unarchiver.containsValueForKey(QStringLiteral("rect")));
        // Checked beside a key that is present, so that an answer of true for everything would not
        // pass.
        QVERIFY(!unarchiver.containsValueForKey(QStringLiteral("absent")));
    }

    void colourKeepsSixteenBitsAndAlpha()
    {
        // On an 8-bit scale 0.1 is 25.5, so storing eight bits would move it to 25 or 26 and the
        // exact comparison below would fail.
        const QColor third = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 1.0f / 3.0f);
        const QColor hsv = QColor::fromHsv(200, 100, 50, 7);
        LMKeyedArchiver archiver;
        archiver.encodeColor(QStringLiteral("third"), third);
        archiver.encodeColor(QStringLiteral("hsv"), hsv);
        LMKeyedUnarchiver unarchiver(archiver.encodedData());
        QCOMPARE(unarchiver.decodeColor(QStringLiteral("third")), third);
        // QColor's equality also compares the colour model. The channels are compared instead, so
        // that an HSV colour may come back as RGB.
        QCOMPARE(unarchiver.decodeColor(QStringLiteral("hsv"))->rgba64(), hsv.rgba64());
    }

    // Each key read with the wrong decoder, or missing, gives that decoder's default.
    void wrongTypesAndMissingKeysGiveDefaults_data()
    {
        QTest::addColumn<QString>("key");
        // This key is in no archive built here, so each decoder is also tried with nothing to
        // read.
        QTest::newRow("missing") << QStringLiteral("absent");
        QTest::newRow("double") << QStringLiteral("double");
        QTest::newRow("string") << QStringLiteral("string");
        QTest::newRow("data") << QStringLiteral("data");
        QTest::newRow("rect") << QStringLiteral("rect");
        QTest::newRow("bool") << QStringLiteral("bool");
    }
    void wrongTypesAndMissingKeysGiveDefaults()
    {
        QFETCH(QString, key);
        LMKeyedUnarchiver unarchiver(archiveOfEveryKind());
        // Each guard leaves out the one decoder that suits the key, whose result would rightly not
        // be the default.
        if (key != QLatin1String("double"))
            QCOMPARE(unarchiver.decodeDouble(key), 0.0);
        if (key != QLatin1String("string"))
            QCOMPARE(unarchiver.decodeString(key), QString());
        if (key != QLatin1String("data"))
            QCOMPARE(unarchiver.decodeData(key), QByteArray());
        if (key != QLatin1String("rect"))
            QCOMPARE(unarchiver.decodeRect(key), QRectF(0, 0, 0, 0));
        if (key != QLatin1String("bool"))
            QCOMPARE(unarchiver.decodeBool(key), false);
        // No guard is needed from here on, as no row names an integer, size, colour or object key.
        // The double row shows that -12.625 is not cut to -12 but read as 0, and the bool row that
        // true is not read as 1.
        QCOMPARE(unarchiver.decodeInt64(key), 0);
        QCOMPARE(unarchiver.decodeSize(key), QSizeF(0, 0));
        QVERIFY(!unarchiver.decodeColor(key));
        QVERIFY(!unarchiver.decodeObject(key));
        // A rectangle is itself held as an array, so it can pass for a list of objects and is left
        // out.
        if (key != QLatin1String("rect"))
            QVERIFY(!unarchiver.decodeObjectArray(key));
        QVERIFY(!unarchiver.decodeObjectWith(key, QStringLiteral("TestNode"), [](LMKeyedUnarchiver &) {}));
    }

    // Values stored with a plausible but unusable shape, read by the decoder they suit.
    void malformedValuesGiveDefaults_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<QString>("decoder");
        const QString rect = QStringLiteral("rect"), number = QStringLiteral("double"),
                      color = QStringLiteral("color"), object = QStringLiteral("object");
        // A rectangle needs exactly four finite numbers. Each of these rows breaks one part of
        // that: the count, the type, or finiteness.
        QTest::newRow("rect of three") << QCborValue(QCborArray{1.0, 2.0, 3.0}) << rect;
        QTest::newRow("rect with text") << QCborValue(QCborArray{1.0, 2.0, 3.0, QStringLiteral("4")}) << rect;
        QTest::newRow("rect with nan") << QCborValue(QCborArray{1.0, qQNaN(), 3.0, 4.0}) << rect;
        QTest::newRow("rect with infinity") << QCborValue(QCborArray{1.0, 2.0, qInf(), 4.0}) << rect;
        QTest::newRow("nan") << QCborValue(qQNaN()) << number;
        QTest::newRow("infinity") << QCborValue(-qInf()) << number;
        // Colour channels are whole numbers from 0 to 65535, so 70000 is too large and -1 too
        // small. Fractions are refused as well, even though 0.5 would make sense as a share of
        // full intensity.
        QTest::newRow("colour out of range") << QCborValue(QCborArray{0, 0, 0, 70000}) << color;
        QTest::newRow("colour negative") << QCborValue(QCborArray{-1, 0, 0, 1}) << color;
        QTest::newRow("colour of floats") << QCborValue(QCborArray{0.5, 0.5, 0.5, 0.5}) << color;
        QTest::newRow("colour of three") << QCborValue(QCborArray{1, 2, 3}) << color;
        // An object needs a class given as text and its keys given as a map. The last row names a
        // registered class, so only the shape of its keys can be the cause of failure.
        QTest::newRow("object without class") << QCborValue(QCborMap{{QStringLiteral("keys"), QCborMap()}})
                                              << object;
        QTest::newRow("object with numeric class")
            << QCborValue(QCborMap{{QStringLiteral("class"), 5}, {QStringLiteral("keys"), QCborMap()}}) << object;
        QTest::newRow("object with keys not a map")
            << QCborValue(QCborMap{{QStringLiteral("class"), QStringLiteral("TestNode")},
                                   {QStringLiteral("keys"), QCborArray()}})
            << object;
    }
    void malformedValuesGiveDefaults()
    {
        QFETCH(QCborValue, value);
        QFETCH(QString, decoder);
        // The bad value sits in an otherwise valid envelope. The archive as a whole must be
        // accepted, which leaves the refusal to the decoder under test.
        LMKeyedUnarchiver unarchiver(cbor(archiveMap(QCborMap{{QStringLiteral("k"), value}})));
        QVERIFY(unarchiver.isValid());
        const QString key = QStringLiteral("k");
        if (decoder == QLatin1String("rect"))
            QCOMPARE(unarchiver.decodeRect(key), QRectF(0, 0, 0, 0));
        else if (decoder == QLatin1String("double"))
            QVERIFY(!unarchiver.decodeDoubleIfPresent(key));
        else if (decoder == QLatin1String("color"))
            QVERIFY(!unarchiver.decodeColor(key));
        else
            QVERIFY(!unarchiver.decodeObject(key));
        // Holds for all rows: arrays and maps are not numbers, and the stored nan and infinity
        // give 0.0 here, where decodeDoubleIfPresent reports that there is no value.
        QCOMPARE(unarchiver.decodeDouble(key), 0.0);
    }

    void objectsArraysAndNullsRoundTrip()
    {
        auto root = std::make_shared<TestNode>();
        root->name = QStringLiteral("root");
        root->child = TestNode::chain(3);
        // The null stands between two chains of different lengths, so a reader that dropped it
        // would put the wrong chain at index 2.
        root->children = {TestNode::chain(1), nullptr, TestNode::chain(2)};

        const auto decoded = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<TestNode>(
            LMKeyedArchiver::archivedDataWithRootObject(*root));
        QVERIFY(decoded);
        QCOMPARE(decoded->name, QStringLiteral("root"));
        QCOMPARE(TestNode::chainLength(decoded->child.get()), 3);
        // The first child is node "0" of the chain, the next "1" and the third "2", so the names
        // are checked down to the last link.
        QCOMPARE(decoded->child->child->child->name, QStringLiteral("2"));
        QCOMPARE(decoded->children.size(), 3);
        QCOMPARE(decoded->children[0]->name, QStringLiteral("0"));
        QVERIFY(!decoded->children[1]);
        QCOMPARE(TestNode::chainLength(decoded->children[2].get()), 2);

        const QList<std::shared_ptr<TestNode>> list{TestNode::chain(1), TestNode::chain(4)};
        const auto decodedList = LMKeyedUnarchiver::unarchiveArrayOfClassWithData<TestNode>(
            LMKeyedArchiver::archivedDataWithRootArray(list));
        QVERIFY(decodedList);
        QCOMPARE(decodedList->size(), 2);
        QCOMPARE(TestNode::chainLength(decodedList->at(1).get()), 4);

        const auto emptyList = LMKeyedUnarchiver::unarchiveArrayOfClassWithData<TestNode>(
            LMKeyedArchiver::archivedDataWithRootArray(QList<std::shared_ptr<TestNode>>()));
        // An empty list is a result of its own: it must be present and hold nothing, unlike the
        // missing result that stands for failure.
        QVERIFY(emptyList);
        QVERIFY(emptyList->isEmpty());
    }

    void unknownWrongAndFailingClassesGiveNoObject()
    {
        UnknownNode unknown;
        QVERIFY(!LMKeyedUnarchiver::unarchiveObjectWithData(LMKeyedArchiver::archivedDataWithRootObject(unknown)));

        // A registered class that is not the one asked for.
        ThrowingNode other;
        const auto node = TestNode::chain(1);
        LMKeyedArchiver archiver;
        archiver.encodeObject(QStringLiteral("node"), node.get());
        archiver.encodeObject(QStringLiteral("thrower"), &other);
        // The list holds plain pointers and owns nothing, so the three objects have to outlive the
        // encoding below.
        const QList<const LMCoding *> mixed{node.get(), &unknown, &other};
        archiver.encodeObjectArray(QStringLiteral("mixed"), mixed);
        LMKeyedUnarchiver unarchiver(archiver.encodedData());
        // The node itself is sound, as a later line decodes it. It is refused here only because
        // another class is asked for.
        QVERIFY(!unarchiver.decodeObjectOfClass<ThrowingNode>(QStringLiteral("node")));
        // An exception in a class's decoding stays inside the unarchiver, which still
        // reads the other keys.
        QVERIFY(!unarchiver.decodeObject(QStringLiteral("thrower")));
        QVERIFY(unarchiver.decodeObjectOfClass<TestNode>(QStringLiteral("node")));
        const auto decoded = unarchiver.decodeObjectArrayOfClass<TestNode>(QStringLiteral("mixed"));
        QVERIFY(decoded);
        // Elements that fail keep their places as nulls. The unknown class and the throwing one
        // still count, so three went in and three come out.
        QCOMPARE(decoded->size(), 3);
        QVERIFY(decoded->at(0));
        QVERIFY(!decoded->at(1));
        QVERIFY(!decoded->at(2));
    }

    void valueObjectsCheckTheirClass()
    {
        LMKeyedArchiver archiver;
        // Here the class name is only a label, and the callback writes the fields. No LMCoding
        // object and no registered class are involved.
        archiver.encodeObjectWith(QStringLiteral("v"), QStringLiteral("Point"), [](LMKeyedArchiver &c) {
            c.encodeDouble(QStringLiteral("x"), 4.5);
        });
        archiver.encodeObjectArrayWith(QStringLiteral("list"), QStringLiteral("Point"), 3,
                                       [](LMKeyedArchiver &c, qsizetype i) {
                                           // The callback runs with the index of the element, so
                                           // three elements store 0.0, 1.0 and 2.0, the list
                                           // expected below.
                                           c.encodeDouble(QStringLiteral("x"), double(i));
                                       });
        LMKeyedUnarchiver unarchiver(archiver.encodedData());
        double x = -1;
        QVERIFY(unarchiver.decodeObjectWith(QStringLiteral("v"), QStringLiteral("Point"),
                                            [&](LMKeyedUnarchiver &c) { x = c.decodeDouble(QStringLiteral("x")); }));
        QCOMPARE(x, 4.5);
        // The top scope's keys are not visible inside an object.
        QVERIFY(unarchiver.decodeObjectWith(QStringLiteral("v"), QStringLiteral("Point"), [&](LMKeyedUnarchiver &c) {
            QVERIFY(!c.containsValueForKey(QStringLiteral("list")));
        }));
        // The label is compared before the callback runs. A mismatch must return false without
        // calling it, or a caller would read fields of the wrong kind.
        QVERIFY(!unarchiver.decodeObjectWith(QStringLiteral("v"), QStringLiteral("Line"),
                                             [&](LMKeyedUnarchiver &) { QFAIL("wrong class decoded"); }));
        QList<double> xs;
        // Starts at a value that no count can have, so the later 0 shows that it was really
        // written.
        qsizetype passedOver = -1;
        QVERIFY(unarchiver.decodeObjectArrayWith(
            QStringLiteral("list"), QStringLiteral("Point"),
            [&](LMKeyedUnarchiver &c) { xs.append(c.decodeDouble(QStringLiteral("x"))); }, &passedOver));
        QCOMPARE(xs, QList<double>({0.0, 1.0, 2.0}));
        QCOMPARE(passedOver, 0);

        // Elements of another form are passed over, and counted.
        LMKeyedArchiver mixed;
        mixed.encodeObjectArrayWith(QStringLiteral("list"), QStringLiteral("Line"), 2, [](LMKeyedArchiver &, qsizetype) {});
        LMKeyedUnarchiver mixedReader(mixed.encodedData());
        int calls = 0;
        // The result is true although no element fits, because the list itself was found. A caller
        // that needs to know about losses must look at the count, here 2 of 2.
        QVERIFY(mixedReader.decodeObjectArrayWith(QStringLiteral("list"), QStringLiteral("Point"),
                                                  [&](LMKeyedUnarchiver &) { ++calls; }, &passedOver));
        QCOMPARE(calls, 0);
        QCOMPARE(passedOver, 2);
    }

    void nestingBeyondTheLimitIsCutOff()
    {
        const auto shallow = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<TestNode>(
            LMKeyedArchiver::archivedDataWithRootObject(*TestNode::chain(LMKeyedArchiveFormat::kMaxObjectDepth)));
        // The root counts as the first level, so a chain exactly as long as the limit comes back
        // whole.
        QCOMPARE(TestNode::chainLength(shallow.get()), LMKeyedArchiveFormat::kMaxObjectDepth);

        const auto deep = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<TestNode>(
            LMKeyedArchiver::archivedDataWithRootObject(*TestNode::chain(500)));
        // A chain that is too deep is shortened, not refused: the nodes within the limit are kept
        // and the last of them has no child.
        QCOMPARE(TestNode::chainLength(deep.get()), LMKeyedArchiveFormat::kMaxObjectDepth);
    }

    void undecodableDataGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not an archive");
        // Sound CBOR, but not a map, so it cannot hold the envelope.
        QTest::newRow("cbor integer") << cbor(QCborValue(7));
        QTest::newRow("other format") << cbor(QCborMap{{QStringLiteral("format"), QStringLiteral("Other")},
                                                        {QStringLiteral("version"), 1},
                                                        {QStringLiteral("keys"), QCborMap()}});
        // Each of these archives starts out valid and has one field changed or removed, so that
        // field alone must cause the refusal. A version above 1 is not read on the chance that it
        // might fit.
        QCborMap future = archiveMap(QCborMap());
        future.insert(QStringLiteral("version"), 2);
        QTest::newRow("future version") << cbor(future);
        QCborMap noKeys = archiveMap(QCborMap());
        noKeys.remove(QStringLiteral("keys"));
        QTest::newRow("no keys") << cbor(noKeys);
        // A reader that calls itself once for each level could run out of stack here, which would
        // end the test program instead of failing one row.
        QTest::newRow("nested arrays 100000 deep") << QByteArray(100000, char(0x81)) + char(0xf6);
        // In this row and the next two, the header promises far more than the few bytes that
        // follow. A reader that reserved the promised size first would ask for up to 2^36 bytes.
        QTest::newRow("array claiming 2^32 elements") << QByteArray::fromHex("9b00000000ffffffff");
        QTest::newRow("bytes claiming 2^36") << QByteArray::fromHex("5b0000000fffffffff616263");
        QTest::newRow("text claiming 2^31") << QByteArray::fromHex("7a7fffffff616263");
        // The archive in front is a good one, and the padding alone is as long as the limit, so
        // the total exceeds it by the length of the archive.
        QTest::newRow("over the size limit")
            << archiveOfEveryKind() + QByteArray(LMKeyedArchiveFormat::kMaxDataSize, '\0');
    }
    void undecodableDataGivesNothing()
    {
        QFETCH(QByteArray, data);
        LMKeyedUnarchiver unarchiver(data);
        QVERIFY(!unarchiver.isValid());
        // An invalid unarchiver can still be asked for values, so callers get defaults even if
        // they have not checked isValid() first.
        QVERIFY(!unarchiver.decodeObject(QStringLiteral("root")));
        QVERIFY(!unarchiver.decodeObjectArray(QStringLiteral("root")));
        // In the row over the size limit this key and "rect" do exist with other values, so the
        // defaults show that nothing was read from it.
        QCOMPARE(unarchiver.decodeDouble(QStringLiteral("double")), 0.0);
        QCOMPARE(unarchiver.decodeRect(QStringLiteral("rect")), QRectF(0, 0, 0, 0));
    }

    void everyTruncationAndRandomDamageIsSurvived()
    {
        auto root = std::make_shared<TestNode>();
        root->name = QStringLiteral("root");
        root->children = {TestNode::chain(3), TestNode::chain(2)};
        const QByteArray data = LMKeyedArchiver::archivedDataWithRootObject(*root);
        // Tries each proper prefix, from no bytes to all but the last. The full length is left out
        // because it would decode.
        for (qsizetype length = 0; length < data.size(); ++length)
            QVERIFY(!LMKeyedUnarchiver::unarchiveObjectWithData(data.left(length)));

        // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
        QRandomGenerator random(2026);
        for (int round = 0; round < 2000; ++round) {
            // A fresh copy each round keeps the damage from piling up over the 2000 rounds.
            QByteArray damaged = data;
            // The upper bound is not included, so one to three bytes are overwritten. A byte may
            // get its old value again, so some rounds may leave the data as it was, and a
            // successful decode is no error.
            for (int flips = random.bounded(1, 4); flips > 0; --flips)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            // Damage inside a string may still decode, but only ever as the archived class.
            if (const auto decoded = LMKeyedUnarchiver::unarchiveObjectWithData(damaged))
                QVERIFY(std::dynamic_pointer_cast<TestNode>(decoded));
        }
    }
};

LM_REGISTER_TEST(TestKeyedArchive);
#include "tst_archive.moc"
