#include "LMApplyToAll.h"
#include "LMBatchSave.h"
#include "LMPhotoRun.h"
#include "LMComposeFixture.h"
#include "LMImageIO.h"
#include "LMPhotoDocument.h"
#include "LMTemplateApplication.h"
#include "LMTestRegistry.h"
#include "LMTextTemplateStore.h"
#include "LMUserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ComposeFixture;

// What a command-line mode does with the domain alone: a text template stored in the user
// defaults and read back, applied to a photo, Apply to All onto two photos of other sizes,
// and the three photos saved, in a process without widget code.
class TestTemplatesHeadless : public QObject
{
    Q_OBJECT

    static constexpr QRectF kTemplateRect{40, 200, 160, 60};
    static constexpr QRectF kPictureRect{40, 40, 80, 40};

    QTemporaryDir m_sources;
    QTemporaryDir m_target;

    static bool widgetsLoaded()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets");
    }

    // The template as the previous run stored it, read back through a new store.
    LMTextWaterTemplate storedTemplate(const QString &takenFrom)
    {
        LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
        {
            LMTextTemplateStore previousRun(defaults);
            previousRun.addTemplate(*textMark(kTemplateRect, QStringLiteral("HHH"), 32.0, Qt::black), takenFrom);
            previousRun.save();
        }
        if (!defaults.sync())
            qWarning("the user defaults could not be written");
        LMTextTemplateStore store(defaults);
        store.load();
        if (store.count() != 1)
            return {};
        return store.templates().first();
    }

    QList<LMRunPhoto> snapshots(const LMPhotoDocument &document)
    {
        QList<LMRunPhoto> photos;
        for (const std::shared_ptr<LMImageItemDataItem> &photo : document.photos())
            photos.append(LMRunPhoto::fromSnapshot(photo->snapshotForSave()));
        return photos;
    }

private slots:
    void initTestCase() { QVERIFY(m_sources.isValid() && m_target.isValid()); }

    void storedTemplateAndApplyToAllAreSaved()
    {
        const QColor paper(250, 250, 250);
        const QList<QSize> sizes{QSize(400, 320), QSize(200, 320), QSize(800, 400)};
        LMPhotoDocument document;
        for (int i = 0; i < sizes.size(); ++i)
            // Files that record no resolution: the nominal size is the pixel size.
            document.appendPhotos({LMImageItemDataItem::initWithPathFile(
                writeTgaPhoto(m_sources, QStringLiteral("photo%1.tga").arg(i), sizes.at(i), paper))});
        const std::shared_ptr<LMImageItemDataItem> reference = document.photo(0);
        // The targets' own watermarks give way to the copies.
        document.insertWatermark(document.photo(2), 0, pictureMark(QRectF(0, 0, 10, 10), solidPicture(QSize(2, 2), Qt::blue)));

        const LMTextWaterTemplate entry = storedTemplate(reference->pathFile());
        QVERIFY(entry.item);
        QCOMPARE(entry.photoSize, QSizeF(400, 320));
        QCOMPARE(LMTemplateApplication::applyTextTemplate(document, reference, entry), 0);
        document.insertWatermark(reference, 1, pictureMark(kPictureRect, solidPicture(QSize(8, 4), Qt::red)));

        QVERIFY(LMApplyToAll::apply(document, reference));
        // The text keeps its size and follows the ratios with its origin; the picture is
        // scaled by the smaller ratio, its centre kept along the other axis.
        const QList<QRectF> texts{kTemplateRect, QRectF(20, 200, 160, 60), QRectF(80, 250, 160, 60)};
        const QList<QRectF> pictures{kPictureRect, QRectF(20, 50, 40, 20), QRectF(110, 50, 100, 50)};
        for (int i = 0; i < sizes.size(); ++i) {
            const LMWatermarkList &marks = document.photo(i)->arrWaterObj();
            QCOMPARE(marks.size(), 2);
            QCOMPARE(marks.at(0)->waterInPhotoRect(), texts.at(i));
            QCOMPARE(marks.at(1)->waterInPhotoRect(), pictures.at(i));
        }
        QVERIFY(document.photo(1)->arrWaterObj().at(0) != reference->arrWaterObj().at(0));

        // Apply to All is one step.
        document.undoStack()->undo();
        QVERIFY(document.photo(1)->arrWaterObj().isEmpty());
        QCOMPARE(document.photo(2)->arrWaterObj().size(), 1);
        document.undoStack()->redo();

        LMSaveOptions options;
        options.fileType = QStringLiteral("png");
        LMBatchSave save(m_target.path(), options);
        LMPhotoRun run(snapshots(document));
        const LMPhotoRun::Summary outcome = run.run(save, [](const LMPhotoRunEvent &) {});
        QCOMPARE(outcome.outputs.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            const QImage saved = LMImageIO::decode(m_target.filePath(QStringLiteral("photo%1.png").arg(i)));
            QCOMPARE(saved.size(), sizes.at(i));
            const QPointF centre = pictures.at(i).center();
            QVERIFY(near(photoPixel(saved, int(centre.x()), int(centre.y())), Qt::red, 0));
            // Above the picture only the text has ink, and all of it lies in its rectangle.
            const int above = 150;
            const QRect ink = inkInPhoto(saved.copy(0, 0, saved.width(), saved.height() - above), paper, 100);
            QVERIFY2(!ink.isEmpty() && texts.at(i).contains(QRectF(ink.translated(0, above))),
                     qPrintable(QStringLiteral("photo %1: ink at %2,%3 %4x%5")
                                    .arg(i).arg(ink.x()).arg(ink.y() + above).arg(ink.width()).arg(ink.height())));
        }

        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        QVERIFY(!widgetsLoaded());
    }
};

LM_REGISTER_TEST(TestTemplatesHeadless);
#include "tst_templatesheadless.moc"
