#include "LMBatchProgram.h"

#include "LMBatchCommandLine.h"
#include "LMBatchFontWarmUp.h"
#include "LMBatchInput.h"
#include "LMBatchJob.h"
#include "LMBatchManifest.h"
#include "LMBatchReporter.h"
#include "LMBatchSignals.h"
#include "LMBatchWatermarks.h"
#include "LMImageItemDataItem.h"
#include "LMParallelBands.h"
#include "LMPhotoRun.h"
#include "LMPhotoSnapshot.h"
#include "LMSafeFileWriter.h"
#include "LMVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kMmapThreshold = 16 * 1024 * 1024; // bytes
constexpr int kTrimThreshold = 256 * 1024 * 1024; // bytes

QString tr(const char *text)
{
    return QCoreApplication::translate("LMBatchProgram", text);
}

// Whether a file can be made in folder (made first when missing): tried, since
// permissions alone do not tell (a read-only mount, or root's rights).
QString checkOutputFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return tr("--out %1: the folder cannot be made").arg(folder);
    LMSafeFileWriter probe(folder);
    if (!probe.write([](QIODevice *) { return true; }))
        return tr("--out %1: cannot write there (%2)").arg(folder, probe.errorString());
    return {};
}

// Each photo of the whole list; only those the shard takes are composed, as the window's
// save composes them: {counter} is the photo's place in the whole list, at the output size.
QList<LMRunPhoto> runPhotos(const QStringList &paths, const QList<bool> &taken, const LMBatchWatermarks &watermarks,
                            int longEdge)
{
    QStringList takenPaths;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (taken.at(i))
            takenPaths.append(paths.at(i));
    }
    const QList<std::shared_ptr<LMImageItemDataItem>> items = LMImageItemDataItem::initWithPathFiles(takenPaths);
    QList<LMRunPhoto> photos;
    photos.reserve(paths.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!taken.at(i)) {
            photos.append(LMRunPhoto{paths.at(i), {}, {}});
            continue;
        }
        const LMImageItemDataItem &item = *items.at(next++);
        photos.append(LMRunPhoto::fromSnapshot(
            LMPhotoSnapshot::capture(item.pathFile(), item.photoSize(), watermarks.forPhoto(item), -1, i + 1),
            longEdge));
    }
    return photos;
}

// Whether the manifest records the photo as needing no writing; a photo killed right after
// its file got its name is recorded as written now.
bool skipFinished(LMBatchManifest &manifest, const QString &photo, const QString &digest, LMBatchReporter &reporter)
{
    const LMBatchManifest::Entry *entry = manifest.finished(photo, digest);
    if (!entry)
        return false;
    const LMBatchManifest::Entry done = *entry;
    if (manifest.isOpen() && done.state == LMBatchManifest::State::Placing) {
        LMBatchManifest::Entry written = done;
        written.state = LMBatchManifest::State::Written;
        manifest.append(written);
    }
    reporter.skipped(photo, done.output);
    return true;
}

// Once the run is over every photo and the manifest are written, synced and closed; what
// is left (the GUI application, the helper threads, the font database) is memory alone,
// which the kernel takes back at once without its destructors running one by one. Under a
// sanitizer the process ends as usual, so that its report at the end still comes.
int endProcess(int status)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return status;
#else
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
#endif
}

} // namespace

int LMBatchProgram::main(int argc, char **argv, const LMBatchJob::MomentHook &hook)
{
    // A photo's buffers of 16 MB and more are mapped and unmapped by the worker that frees
    // them. Left to grow, the threshold keeps them in the heap, where they stay resident to
    // the end (700 MB for 32 photos of 12 megapixels) and the kernel spends some 80 ms
    // tearing them down as the process exits, after the last photo.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    // A fixed mmap threshold leaves the trim threshold at its 128 kB default: every worker's
    // heap is then given back and faulted in again photo after photo (madvise, with a TLB
    // shoot-down on every core each time). A photo's smaller buffers are better kept.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Fonts and text layout need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessivo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kLMVersion));

    // The compositor's helper threads, as the window keeps them.
    const LMParallelBands::Threads helperThreads;
    const LMBatchCommandLine::Parsed parsed = LMBatchCommandLine::parse(app.arguments());
    if (!parsed.output.isEmpty()) {
        std::fputs(qUtf8Printable(parsed.output), stdout);
        return AllWritten;
    }
    if (!parsed.request)
        return usageError(parsed.error);
    return endProcess(run(*parsed.request, hook));
}

int LMBatchProgram::usageError(const QString &message)
{
    std::fprintf(stderr, "lumora-batch: %s\n", qUtf8Printable(message));
    return UsageError;
}

int LMBatchProgram::run(const LMBatchRequest &request, const LMBatchJob::MomentHook &hook)
{
    LMBatchWatermarks watermarks;
    if (const QString error = watermarks.load(request.watermarks); !error.isEmpty())
        return usageError(error);
    // Read while the photos are listed and the first ones decoded.
    std::optional<LMBatchFontWarmUp> fonts;
    if (watermarks.hasText() && !request.dryRun)
        fonts.emplace();
    LMBatchInput input;
    if (const QString error = input.collect(request.inputs, request.recursive); !error.isEmpty())
        return usageError(error);
    const QString folder = QDir(request.outputFolder).absolutePath();
    if (!request.dryRun) {
        if (const QString error = checkOutputFolder(folder); !error.isEmpty())
            return usageError(error);
    }
    LMBatchManifest manifest;
    if (!request.manifestPath.isEmpty()) {
        // A dry run reads what a resume would skip and writes nothing.
        const auto access = request.dryRun ? LMBatchManifest::Access::ReadOnly : LMBatchManifest::Access::Append;
        if (const QString error = manifest.open(request.manifestPath, access); !error.isEmpty())
            return usageError(error);
    }

    LMBatchReporter reporter(request.json, LMBatchReporter::stderrIsTerminal() && !request.dryRun);
    const QStringList &paths = input.photos();
    const QString digest = watermarks.digest(request.saveOptions);
    QList<bool> taken(paths.size(), false);
    qint64 toDo = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (!LMBatchInput::inShard(i, request.shardIndex, request.shardCount))
            continue;
        if (request.resume && skipFinished(manifest, paths.at(i), digest, reporter))
            continue;
        taken[i] = true;
        ++toDo;
    }

    LMBatchJob job(folder, request.saveOptions, taken, manifest.isOpen() ? &manifest : nullptr, digest);
    job.setMomentHook(hook);
    QList<LMRunPhoto> photos = runPhotos(paths, taken, watermarks, request.saveOptions.longEdge);
    if (request.dryRun) {
        job.runStarts(photos);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (taken.at(i))
                reporter.planned(paths.at(i), folder + QLatin1Char('/') + job.save().nameFor(i, paths.at(i)));
        }
        reporter.finished(false);
        return AllWritten;
    }

    job.watchDecoding(photos);
    job.setFinished([&](const LMBatchJob::Outcome &outcome) {
        if (outcome.written)
            reporter.written(paths.at(outcome.index), outcome.output);
        else
            reporter.failed(paths.at(outcome.index), outcome.reason);
    });
    LMPhotoRun run(std::move(photos));
    if (request.jobs > 0) {
        LMOrderedWorkers::Limits limits = LMPhotoRun::defaultLimits();
        limits.workers = request.jobs;
        run.setLimits(limits);
        // Told how many photos at once, the program keeps to that many cores.
        run.setKeepsToItsWorkers(true);
    }
    reporter.started(toDo);
    const LMBatchSignals interrupts(run);
    // A signal before the run began cancels it as it starts (starting clears cancel).
    run.run(job, [&run](const LMPhotoRunEvent &event) {
        if (event.phase == LMPhotoRunEvent::Phase::Init && LMBatchSignals::received() != 0)
            run.cancel();
    });
    const int signal = LMBatchSignals::received();
    reporter.finished(signal != 0);
    if (signal != 0)
        return 128 + signal;
    return reporter.failedCount() > 0 ? SomeFailed : AllWritten;
}
