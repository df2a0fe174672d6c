#include "LMComposeFixture.h"
#include "LMImageTemplateStore.h"
#include "LMTestRegistry.h"
#include "LMTextTemplateStore.h"
#include "LMUserDefaults.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace ComposeFixture;

// The template stores read and write the user defaults as the archives are stored: what
// was read is written back byte for byte, and what cannot be read is kept aside first.
class TestTemplateStores : public QObject
{
    Q_OBJECT

    static LMUserDefaults &defaults() { return LMUserDefaults::standardUserDefaults(); }
    static QString textKey() { return QString::fromLatin1(kLMTextWaterTemplateData); }
    static QString imageKey() { return QString::fromLatin1(kLMImageWaterTemplateData); }

    static QStringList keptAside(const QString &key)
    {
        QStringList found;
        for (const QString &name : QSettings(defaults().fileName(), QSettings::IniFormat).allKeys()) {
            if (name.startsWith(key + QStringLiteral(".unreadable-")))
                found.append(name);
        }
        return found;
    }

private slots:
    void init()
    {
        for (const QString &key : {textKey(), imageKey()}) {
            defaults().remove(key);
            for (const QString &aside : keptAside(key))
                defaults().remove(aside);
        }
        QVERIFY(defaults().sync());
    }

    void storedListsAreWrittenBackAsTheyWereRead()
    {
        const QByteArray texts = archivedTextWaterTemplates(
            {{textMark(QRectF(1, 2, 30, 40), QStringLiteral("one"), 20.0, Qt::red), QSizeF(640, 480)},
             {textMark(QRectF(5, 6, 70, 80), QStringLiteral("two"), 30.0, Qt::blue), QSizeF(0, 0)}});
        const QByteArray images = archivedImageWaterTemplates({std::make_shared<LMImageWaterTemplateItem>(QStringLiteral("/t/a.png")),
                                                               std::make_shared<LMImageWaterTemplateItem>(QStringLiteral("/t/b.png"))});
        defaults().setData(textKey(), texts);
        defaults().setData(imageKey(), images);

        LMTextTemplateStore textStore(defaults());
        LMImageTemplateStore imageStore(defaults());
        QSignalSpy textLoaded(&textStore, &LMTextTemplateStore::changed);
        textStore.load();
        imageStore.load();
        QCOMPARE(textLoaded.count(), 1);
        QCOMPARE(textStore.count(), 2);
        QCOMPARE(textStore.templates().at(1).photoSize, QSizeF(0, 0));
        QCOMPARE(textStore.templates().at(0).item->textStorage()->toPlainText(), QStringLiteral("one"));
        QCOMPARE(imageStore.count(), 2);
        QCOMPARE(imageStore.templates().at(1)->watermarkPath(), QStringLiteral("/t/b.png"));

        defaults().remove(textKey());
        defaults().remove(imageKey());
        textStore.save();
        imageStore.save();
        QCOMPARE(defaults().dataForKey(textKey()), texts);
        QCOMPARE(defaults().dataForKey(imageKey()), images);
        QVERIFY(defaults().sync());
        QVERIFY(keptAside(textKey()).isEmpty() && keptAside(imageKey()).isEmpty());
    }

    void unreadableDataIsKeptAsideBeforeTheListIsWritten()
    {
        const QByteArray unreadable("from a newer version", 20);
        defaults().setData(textKey(), unreadable);
        defaults().setData(imageKey(), unreadable);
        QVERIFY(defaults().sync());
        LMTextTemplateStore textStore(defaults());
        LMImageTemplateStore imageStore(defaults());
        textStore.load();
        imageStore.load();
        QCOMPARE(textStore.count(), 0);
        QCOMPARE(imageStore.count(), 0);
        QVERIFY(defaults().sync());
        for (const QString &key : {textKey(), imageKey()}) {
            const QStringList aside = keptAside(key);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(defaults().dataForKey(aside.first()), unreadable);
        }
        textStore.save();
        QCOMPARE(unarchivedTextWaterTemplates(defaults().dataForKey(textKey()))->size(), 0);
    }
};

LM_REGISTER_TEST(TestTemplateStores);
#include "tst_templatestores.moc"
