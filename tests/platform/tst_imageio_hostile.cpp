#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imageio_files.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstddef>

using namespace LMImageFiles;

// Outside the sanitizers, malloc is wrapped to record the largest single request, so a
// test sees an allocation made on a header's word even when its pages are never touched.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define LM_TRACK_ALLOCATIONS 1
static std::atomic<size_t> g_largestRequest{0};
// Runs inside the wrapped malloc, calloc and realloc, on whatever thread asks, so it takes no lock
// and must not allocate. A failed compare_exchange_weak loads the current maximum into seen, and
// the loop ends once that is at least size.
static void noteRequest(size_t size)
{
    size_t seen = g_largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
extern "C" {
// The wrappers forward to glibc's own entry points; calling malloc from within them would recurse.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *malloc(size_t size)
{
    noteRequest(size);
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size)
{
    noteRequest(count * size);
    return __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size)
{
    noteRequest(size);
    return __libc_realloc(pointer, size);
}
}
#endif

namespace {

long long peakResidentBytes()
{
    // The line reads like "VmHWM: 1234 kB". simplified() collapses its padding so that field 1 is
    // the number, here returned as 1234 * 1024 = 1263616 bytes. Where the file can't be read the
    // result is -1, and two such readings differ by 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.simplified().split(' ').value(1).toLongLong() * 1024;
    return -1;
}

void resetPeakResident()
{
    // Writing 5 makes Linux lower the peak to the current resident size. The peak otherwise only
    // rises, so a row that follows a heavier one would show no growth.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A PSD header claiming the given size and channel count, the rest of the file small.
QByteArray psdClaiming(quint32 width, quint32 height, int channels, int version = 1, bool packBits = true)
{
    // A real 4 x 4 file is built first, so that everything but the patched fields stays well
    // formed. The header is big-endian and has the height at byte 14 ahead of the width at 18.
    QByteArray f = psdFile(photoLike(4, 4), {.version = version, .packBits = packBits});
    qToBigEndian(quint16(channels), f.data() + 12);
    qToBigEndian(height, f.data() + 14);
    qToBigEndian(width, f.data() + 18);
    return f;
}

QByteArray tgaClaiming(int width, int height, int type)
{
    // Both size fields are 16 bits wide, which makes 65535 the largest side a row can claim.
    QByteArray f = tgaFile(photoLike(4, 4), {.imageType = type});
    qToLittleEndian(quint16(width), f.data() + 12);
    qToLittleEndian(quint16(height), f.data() + 14);
    return f;
}

// A TIFF fixture of ours (little-endian, first directory) with some of its tags set to LONG
// values: a header that lies.
QByteArray tiffFixtureWithTags(const QString &name, const QHash<quint16, quint32> &longs)
{
    QFile file(LMTestSupport::fixturesDir() + QStringLiteral("/readers/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray f = file.readAll();
    const quint32 ifd = qFromLittleEndian<quint32>(f.constData() + 4);
    const int entries = qFromLittleEndian<quint16>(f.constData() + ifd);
    for (int i = 0; i < entries; ++i) {
        char *entry = f.data() + ifd + 2 + 12 * i;
        const auto value = longs.constFind(qFromLittleEndian<quint16>(entry));
        if (value == longs.cend())
            continue;
        qToLittleEndian<quint16>(4, entry + 2); // LONG
        qToLittleEndian(*value, entry + 8);
    }
    return f;
}

// The 64-bit float TIFF fixture (16 x 12, uncompressed) with its size changed in the header.
QByteArray floatTiffClaiming(quint32 width, quint32 height)
{
    return tiffFixtureWithTags(QStringLiteral("tiff_float64_pages.tif"), {{256, width}, {257, height}});
}

// The tiled, planar 64-bit float TIFF fixture (16 x 12 in tiles of 16 x 16) with its tiles
// claiming `rows` rows each: blocks far larger than the page.
QByteArray tiledTiffWithTileRows(quint32 rows)
{
    return tiffFixtureWithTags(QStringLiteral("tiff_float64_tiled_planar.tif"), {{323, rows}});
}

} // namespace

// Files that are not images, are cut short or lie in their headers are undecodable, and
// nothing large is allocated on a header's word.
class TestImageIOHostile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void undecodableFilesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        const QByteArray jpeg = encoded(photoLike(64, 64), "jpeg");
        const QByteArray psd = psdFile(photoLike(40, 30), {.packBits = true});
        const QByteArray rawPsd = psdFile(photoLike(40, 30), {});
        const QByteArray tga = tgaFile(photoLike(40, 30), {.imageType = 10});
        QTest::newRow("text file") << "notes.jpg" << QByteArray("These are not the pixels you are looking for.\n");
        QTest::newRow("empty file") << "empty.png" << QByteArray();
        QTest::newRow("truncated jpeg header") << "cut.jpg" << jpeg.left(40);
        QTest::newRow("png claiming 100000 x 100000") << "huge.png" << pngClaiming(100000, 100000);
        QTest::newRow("png claiming 250 MP + 1 row") << "over.png" << pngClaiming(25000, 10001);
        QTest::newRow("psd lying channel count") << "lying.psd" << psdClaiming(4, 4, 50);
        QTest::newRow("raw psd lying channel count") << "lyingraw.psd" << psdClaiming(4, 4, 5, 1, false);
        QTest::newRow("psd too few channels for rgb") << "few.psd" << psdClaiming(40, 30, 2);
        QTest::newRow("psd claiming 30000 x 30000") << "big.psd" << psdClaiming(30000, 30000, 3);
        QTest::newRow("psb claiming 15000 x 15000") << "big.psb" << psdClaiming(15000, 15000, 3, 2);
        QTest::newRow("psd truncated packbits") << "cutrle.psd" << psd.left(psd.size() - 20);
        QTest::newRow("psd truncated raw") << "cutraw.psd" << rawPsd.left(rawPsd.size() - 1);
        QTest::newRow("psd truncated header") << "cuthead.psd" << psd.left(20);
        QTest::newRow("tga truncated rle") << "cut.tga" << tga.left(tga.size() - 5);
        QTest::newRow("tga claiming 65535 x 65535") << "big.tga" << tgaClaiming(65535, 65535, 10);
        QTest::newRow("tga claiming 20000 x 12000 raw") << "wide.tga" << tgaClaiming(20000, 12000, 2);
        QTest::newRow("tga bad type") << "type.tga" << QByteArray(18, '\x7f');
        QTest::newRow("float tiff claiming 15000 x 10000") << "big.tif" << floatTiffClaiming(15000, 10000);
        QTest::newRow("tiled tiff of 16 x 12 in tiles of a million rows") << "tiles.tif" << tiledTiffWithTileRows(1u << 20);
    }

    void undecodableFilesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeFile(path, data));
        resetPeakResident();
        const long long before = peakResidentBytes();
#ifdef LM_TRACK_ALLOCATIONS
        // Cleared after the file is written, so that only the two decodes count.
        g_largestRequest = 0;
#endif
        QVERIFY(LMImageIO::decode(path).isNull());
        QVERIFY(LMImageIO::decodeScaled(path, QSize(64, 64)).isNull());
        // The resident peak counts pages that were touched; the largest request below also catches
        // a block that was reserved and left alone. 225 MP at 4 bytes a pixel would be 900 MB
        // against the 64 MB allowed.
        const long long grown = peakResidentBytes() - before;
        QVERIFY2(grown < 64LL * 1024 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(grown)));
#ifdef LM_TRACK_ALLOCATIONS
        const size_t largest = g_largestRequest;
        QVERIFY2(largest < 64u * 1024 * 1024, qPrintable(QStringLiteral("largest allocation %1 bytes").arg(largest)));
#endif
    }

    void sizesOverTheLimitAreNotReported()
    {
        const QString path = m_dir.filePath("huge.png");
        QVERIFY(writeFile(path, pngClaiming(100000, 100000)));
        QVERIFY(!LMImageIO::pixelSize(path).isValid());
        QVERIFY(!LMImageIO::nominalSize(path).isValid());
        // 250 MP exactly is still a photo as far as the header goes.
        QVERIFY(writeFile(path, pngClaiming(25000, 10000)));
        // The same path now holds another file, so a size remembered from the first one would fail
        // here.
        QCOMPARE(LMImageIO::pixelSize(path), QSize(25000, 10000));
    }

    void aNormal50MegapixelPhotoDecodes()
    {
        // Far over Qt's default 128 MB allocation limit once decoded.
        const QString path = m_dir.filePath("fifty.jpg");
        // 8660 x 5774 pixels at 4 bytes each come to 200,011,360 bytes, about 191 MB in the units
        // of Qt's limit.
        QImage photo(8660, 5774, QImage::Format_RGB32);
        photo.fill(qRgb(90, 120, 150));
        QVERIFY(writeFile(path, encoded(photo, "jpeg", 80)));
        // Frees the source before the decode needs as much memory again.
        photo = QImage();
        QCOMPARE(LMImageIO::decode(path).size(), QSize(8660, 5774));
    }
};

LM_REGISTER_TEST(TestImageIOHostile);
#include "tst_imageio_hostile.moc"
