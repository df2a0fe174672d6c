#include "BenchSupport.h"
#include "LMBatchSave.h"
#include "LMParallelBands.h"
#include "LMPhotoDocument.h"
#include "LMPhotoRun.h"
#include "LMPhotoSnapshot.h"
#include "LMWatermarkPreset.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

// lumora-batch against the batch save in this process on the same photos and watermarks:
// one process on every core, and four shards at once on a quarter of the cores each.
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

void emptyFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

void runBatch(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(LUMORA_BATCH_EXE), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "lumora-batch failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
}

void runShards(const QStringList &common, int shards, int jobs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 0; k < shards; ++k) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(LUMORA_BATCH_EXE),
                       common + QStringList{QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(k).arg(shards),
                                            QStringLiteral("--jobs"), QString::number(jobs)});
        processes.push_back(std::move(process));
    }
    for (const auto &process : processes) {
        if (!process->waitForFinished(600000) || process->exitCode() != 0) {
            std::fprintf(stderr, "a shard failed: %s\n", process->readAllStandardError().constData());
            std::exit(1);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const LMParallelBands::Threads helperThreads;
    const int count = argc > 1 ? std::atoi(argv[1]) : 32;
    const int cores = QThread::idealThreadCount();
    QTemporaryDir dir;
    const QString photos = dir.filePath(QStringLiteral("photos"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(photos);
    const QStringList paths = BenchSupport::writePhotoCopies(photos, count, kWidth, kHeight);
    const LMWatermarkPreset preset(
        {BenchSupport::shadowedText(QStringLiteral("Lumora batch"), QRectF(400, 2200, 2400, 400), 10.0),
         BenchSupport::shadowedPicture(QRectF(3000, 200, 800, 600), 0.0)},
        QSizeF(kWidth, kHeight));
    const QString presetFile = dir.filePath(QStringLiteral("mark.lumora-preset"));
    if (!preset.write(presetFile))
        return 1;
    std::printf("batch cli: %d photos of %d x %d JPEG, %d cores, 2 watermarks\n", count, kWidth, kHeight, cores);

    const auto inProcess = [&] {
        LMPhotoDocument document;
        document.appendPhotos(LMImageItemDataItem::initWithPathFiles(paths));
        preset.applyTo(document, document.photos());
        QList<LMRunPhoto> runPhotos;
        for (const auto &photo : document.photos())
            runPhotos.append(LMRunPhoto::fromSnapshot(photo->snapshotForSave()));
        LMBatchSave save(out, LMSaveOptions());
        LMPhotoRun run(runPhotos);
        run.run(save, [](const LMPhotoRunEvent &) {});
    };
    const QStringList common{QStringLiteral("--preset"), presetFile, QStringLiteral("--out"), out, photos};
    const int quarter = std::max(1, cores / 4);
    const std::vector<double> ms = BenchSupport::roundRobinMedians(
        {inProcess, [&] { runBatch(common); }, [&] { runShards(common, 4, quarter); }}, 5,
        [&] { emptyFolder(out); });
    // What a process pays before its first photo: start, fonts, the preset; one photo.
    const double onePhoto = BenchSupport::median({BenchSupport::timeMs([&] {
        runBatch({QStringLiteral("--preset"), presetFile, QStringLiteral("--out"), out, paths.first()});
        emptyFolder(out);
    })});
    std::printf("  lumora-batch on one photo (start-up and one photo) %6.0f ms\n", onePhoto);
    std::printf("  window's batch save in process, every core   %8.0f ms\n", ms[0]);
    std::printf("  lumora-batch, one process on every core       %8.0f ms   ratio %.3f (bound 1.05)\n", ms[1],
                ms[1] / ms[0]);
    std::printf("  lumora-batch, 4 shards of %d workers at once   %8.0f ms   ratio %.3f to one process (bound 1.10)\n",
                quarter, ms[2], ms[2] / ms[1]);
    return 0;
}
