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
#include <functional>
#include <sys/resource.h>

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

// Each of n shards takes its share of the cores, rounded up so that together they have
// them all and each goes at the same pace with its equal share of the photos (15 cores,
// 4 shards: 4 workers each). Rounded down, they left 3 cores idle, and a shard of fewer
// workers than the others finished last.
int shareOfCores(int cores, int n)
{
    return std::max(1, (cores + n - 1) / n);
}

void runShards(const QStringList &common, int shards, int cores)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 0; k < shards; ++k) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(LUMORA_BATCH_EXE),
                       common + QStringList{QStringLiteral("--shard"), QStringLiteral("%1/%2").arg(k).arg(shards),
                                            QStringLiteral("--jobs"), QString::number(shareOfCores(cores, shards))});
        processes.push_back(std::move(process));
    }
    for (const auto &process : processes) {
        if (!process->waitForFinished(600000) || process->exitCode() != 0) {
            std::fprintf(stderr, "a shard failed: %s\n", process->readAllStandardError().constData());
            std::exit(1);
        }
    }
}

// User and system CPU milliseconds in ru.
double cpuMs(const rusage &ru)
{
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// The CPU time work takes in this process (self) or in the processes it waits for.
double cpuMsOf(int who, const std::function<void()> &work)
{
    rusage before{};
    rusage after{};
    getrusage(who, &before);
    work();
    getrusage(who, &after);
    return cpuMs(after) - cpuMs(before);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const LMParallelBands::Threads helperThreads;
    // A batch of some hundreds of photos, as the program is for: a process's start and end
    // (about 45 ms here) weigh on a batch of under half a second, not on one of minutes.
    const int count = argc > 1 ? std::atoi(argv[1]) : 480;
    const int cores = QThread::idealThreadCount();
    QTemporaryDir dir;
    // LUMORA_BENCH_PHOTOS, a folder of this bench's own, keeps the photos between runs (made
    // there only when missing), so that runs of two builds read the same files.
    const QString photos = qEnvironmentVariable("LUMORA_BENCH_PHOTOS", dir.filePath(QStringLiteral("photos")));
    // LUMORA_BENCH_OUT puts the written files elsewhere: on a tmpfs, no disk is involved.
    const QTemporaryDir outDir(qEnvironmentVariable("LUMORA_BENCH_OUT", dir.path()) + QStringLiteral("/bench_batchcli-XXXXXX"));
    const QString out = outDir.filePath(QStringLiteral("out"));
    QDir().mkpath(photos);
    const QStringList paths = BenchSupport::writeDifferentPhotos(photos, count, kWidth, kHeight);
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
    const std::vector<double> ms = BenchSupport::roundRobinMedians(
        {inProcess, [&] { runBatch(common); }, [&] { runShards(common, 4, cores); }}, 5,
        [&] { emptyFolder(out); });
    // What a process pays before its first photo: start, fonts, the preset; one photo.
    const double onePhoto = BenchSupport::median({BenchSupport::timeMs([&] {
        runBatch({QStringLiteral("--preset"), presetFile, QStringLiteral("--out"), out, paths.first()});
        emptyFolder(out);
    })});
    // CPU time, which other work on the machine changes far less than the wall clock.
    emptyFolder(out);
    const double inProcessCpu = cpuMsOf(RUSAGE_SELF, inProcess);
    emptyFolder(out);
    const double batchCpu = cpuMsOf(RUSAGE_CHILDREN, [&] { runBatch(common); });
    emptyFolder(out);
    std::printf("  lumora-batch on one photo (start-up and one photo) %6.0f ms\n", onePhoto);
    std::printf("  CPU time: window's batch save %.0f ms, lumora-batch %.0f ms, ratio %.3f\n", inProcessCpu, batchCpu,
                batchCpu / inProcessCpu);
    std::printf("  window's batch save in process, every core   %8.0f ms\n", ms[0]);
    std::printf("  lumora-batch, one process on every core       %8.0f ms   ratio %.3f (bound 1.05)\n", ms[1],
                ms[1] / ms[0]);
    std::printf("  lumora-batch, 4 shards of %d workers at once   %8.0f ms   ratio %.3f to one process (bound 1.10)\n",
                shareOfCores(cores, 4), ms[2], ms[2] / ms[1]);
    const bool met = ms[1] / ms[0] <= 1.05 && ms[2] / ms[1] <= 1.10;
    std::printf("  %s\n", met ? "PASS" : "some targets missed");
    return met ? 0 : 1;
}
