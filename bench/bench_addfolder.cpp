// Adding a folder of 500 photos to the strip against reading their headers alone.
//
// (a) the pixel size of each photo from its header (LMImageIO::pixelSize);
// (b) making the 500 photo items (which measure each photo) and showing them in a photo
//     strip: reload, then events until the strip has painted. Thumbnails are not waited
//     for: they fill in afterwards, off the window's thread.
// The photos are copies of one synthetic 24-megapixel JPEG. Target: (b) <= 1.5 x (a).

#include "LMParallelBands.h"
#include "BenchSupport.h"
#include "LMImageBrowserModel.h"
#include "LMImageBrowserView.h"
#include "LMImageIO.h"
#include "LMImageItemDataItem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kPhotos = 500;
constexpr int kRounds = 5;

class PhotoListSource : public LMImageBrowserDataSource
{
public:
    LMImageItemList items;
    qint64 numberOfItemsInImageBrowser(LMImageBrowserView *) override { return items.size(); }
    std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *, qint64 index) override
    {
        return items.value(index);
    }
};

void addToStrip(const QStringList &paths, PhotoListSource &source, LMImageBrowserView &strip, BenchSupport::PaintCounter &counter)
{
    source.items.clear();
    for (const QString &path : paths)
        source.items.append(LMImageItemDataItem::initWithPathFile(path));
    const int paintsBefore = counter.paints;
    strip.reloadData();
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == paintsBefore && guard.elapsed() < 10'000)
        QCoreApplication::processEvents();
    if (counter.paints == paintsBefore)
        qFatal("the strip never painted");
}

// Empties the strip and lets the thumbnails still being made finish, so the next round's
// header reading does not share the processor with them.
void settle(PhotoListSource &source, LMImageBrowserView &strip)
{
    source.items.clear();
    strip.reloadData();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Milliseconds from the start of adding until every photo in view has its thumbnail.
double timeUntilThumbnailsInView(const QStringList &paths, PhotoListSource &source, LMImageBrowserView &strip,
                                 BenchSupport::PaintCounter &counter)
{
    QElapsedTimer timer;
    timer.start();
    addToStrip(paths, source, strip, counter);
    const auto *model = static_cast<const LMImageBrowserModel *>(strip.model());
    const auto allInViewReady = [&] {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (strip.visualRect(model->index(row)).intersects(strip.viewport()->rect()) &&
                model->thumbnailState(row) != LMImageBrowserModel::ThumbnailReady)
                return false;
        }
        return true;
    };
    while (!allInViewReady() && timer.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return timer.nsecsElapsed() / 1.0e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The compositor's helper threads, as the application keeps them.
    const LMParallelBands::Threads helperThreads;
    QTemporaryDir folder;
    std::printf("writing %d copies of a 6000 x 4000 JPEG...\n", kPhotos);
    const QStringList paths = BenchSupport::writePhotoCopies(folder.path(), kPhotos, 6000, 4000);

    PhotoListSource source;
    LMImageBrowserView strip;
    BenchSupport::PaintCounter counter;
    strip.viewport()->installEventFilter(&counter);
    strip.setDataSource(&source);
    strip.resize(1200, 150);
    strip.show();
    QCoreApplication::processEvents();

    BenchSupport::readHeaders(paths, 6000, 4000); // warm the file cache for both sides
    std::vector<double> headers;
    std::vector<double> adding;
    for (int round = 0; round < kRounds; ++round) {
        headers.push_back(BenchSupport::timeMs([&] { BenchSupport::readHeaders(paths, 6000, 4000); }));
        adding.push_back(BenchSupport::timeMs([&] { addToStrip(paths, source, strip, counter); }));
        settle(source, strip);
    }
    const double thumbnails = timeUntilThumbnailsInView(paths, source, strip, counter);
    const double a = BenchSupport::median(headers);
    const double b = BenchSupport::median(adding);
    std::printf("photos: %d (24 MP each), rounds: %d, medians\n", kPhotos, kRounds);
    std::printf("(a) reading the headers alone:            %8.1f ms\n", a);
    std::printf("(b) adding them to the strip until shown: %8.1f ms\n", b);
    std::printf("ratio b/a: %.2f (target <= 1.50)\n", b / a);
    std::printf("(for information) thumbnails of the photos in view ready after %.1f ms\n", thumbnails);
    return 0;
}
