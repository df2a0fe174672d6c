#include "LMImageItemDataItem.h"
#include "LMParallelBands.h"
#include "LMTestRegistry.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

// Photo items made many at once, their headers read on the helper threads, while another
// thread does the same: every item has its own file's size.
class TestPhotoListThreads : public QObject
{
    Q_OBJECT

    LMParallelBands::Threads m_threads;

private slots:
    void headersReadOnSeveralThreadsAtOnce()
    {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 48; ++i) {
            QImage photo(20 + i, 12, QImage::Format_RGB32);
            photo.fill(Qt::gray);
            paths << dir.filePath(QStringLiteral("p%1.%2").arg(i).arg(i % 3 ? "jpg" : "tiff"));
            QVERIFY(photo.save(paths.last()));
        }
        auto other = QtConcurrent::run([&paths] { return LMImageItemDataItem::initWithPathFiles(paths); });
        const LMImageItemList here = LMImageItemDataItem::initWithPathFiles(paths);
        const LMImageItemList there = other.result();
        for (const LMImageItemList &items : {here, there}) {
            QCOMPARE(items.size(), paths.size());
            for (int i = 0; i < items.size(); ++i)
                QCOMPARE(items[i]->photoSize(), QSizeF(20 + i, 12));
        }
    }
};

LM_REGISTER_TEST(TestPhotoListThreads);
#include "thr_photolist.moc"
