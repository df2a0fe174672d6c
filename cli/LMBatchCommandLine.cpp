#include "LMBatchCommandLine.h"

#include "LMFileTypes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LMBatchCommandLine", text);
}

const QCommandLineOption kPreset({QStringLiteral("preset")}, tr("Apply the watermarks of a preset file."), tr("FILE"));
const QCommandLineOption kTextTemplate({QStringLiteral("text-template")},
                                       tr("Apply a stored text template, by its text or its number (1 = first)."),
                                       tr("NAME"));
const QCommandLineOption kImageTemplate({QStringLiteral("image-template")},
                                        tr("Apply a stored image template, by its file name or its number (1 = first)."),
                                        tr("NAME"));
const QCommandLineOption kOut({QStringLiteral("out"), QStringLiteral("o")},
                              tr("Write the photos into DIR (made when missing)."), tr("DIR"));
const QCommandLineOption kFormat({QStringLiteral("format")},
                                 tr("Output format: %1 (default jpg).").arg(LMFileTypes::saveExtensions().join(QStringLiteral(", "))),
                                 tr("FORMAT"), QStringLiteral("jpg"));
const QCommandLineOption kLongEdge({QStringLiteral("long-edge")},
                                   tr("Scale each photo down so that its longer edge has N pixels."), tr("N"));
const QCommandLineOption kQuality({QStringLiteral("quality")},
                                  tr("Encode jpg, jpeg, webp (lossy) or avif at quality Q, 1 to 100; JPEG photos "
                                     "are then encoded afresh instead of keeping their own quality."),
                                  tr("Q"));
const QCommandLineOption kName({QStringLiteral("name")},
                               tr("Name every file PATTERN followed by its number instead of keeping the photo's name."),
                               tr("PATTERN"));
const QCommandLineOption kRecursive({QStringLiteral("recursive"), QStringLiteral("r")},
                                    tr("Take the photos of sub-folders too."));
const QCommandLineOption kJobs({QStringLiteral("jobs"), QStringLiteral("j")},
                               tr("Work on N photos at once, on about N cores (default: one per core)."), tr("N"));
const QCommandLineOption kShard({QStringLiteral("shard")},
                                tr("Take every N-th photo of the sorted list, from the K-th (0 <= K < N)."),
                                tr("K/N"));
const QCommandLineOption kManifest({QStringLiteral("manifest")},
                                   tr("Append one line per written photo to FILE, synced to disk."), tr("FILE"));
const QCommandLineOption kResume({QStringLiteral("resume")},
                                 tr("Skip the photos the manifest records whose output is still there."));
const QCommandLineOption kJson({QStringLiteral("json")}, tr("Print a summary in JSON on standard output."));
const QCommandLineOption kDryRun({QStringLiteral("dry-run"), QStringLiteral("n")},
                                 tr("Print the name each photo would get; write nothing."));

// A whole number in [low, high] or nothing.
std::optional<int> boundedNumber(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QString invalid(const QCommandLineOption &option, const QString &value, const QString &why)
{
    return tr("--%1 %2: %3").arg(option.names().constFirst(), value, why);
}

// The watermark options in the order they were given.
QList<LMBatchRequest::Watermarks> watermarksInOrder(const QCommandLineParser &parser)
{
    const QHash<QString, LMBatchRequest::Source> sources{
        {kPreset.names().constFirst(), LMBatchRequest::Source::Preset},
        {kTextTemplate.names().constFirst(), LMBatchRequest::Source::TextTemplate},
        {kImageTemplate.names().constFirst(), LMBatchRequest::Source::ImageTemplate}};
    QHash<QString, int> seen;
    QList<LMBatchRequest::Watermarks> list;
    for (const QString &name : parser.optionNames()) {
        const auto source = sources.constFind(name);
        if (source == sources.constEnd())
            continue;
        const int occurrence = seen[name]++;
        list.append({source.value(), parser.values(name).value(occurrence)});
    }
    return list;
}

// Options whose value needs a check; an error message or empty.
QString readNumbers(const QCommandLineParser &parser, LMBatchRequest &request)
{
    if (parser.isSet(kLongEdge)) {
        const std::optional<int> edge = boundedNumber(parser.value(kLongEdge), 1, 1 << 20);
        if (!edge)
            return invalid(kLongEdge, parser.value(kLongEdge), tr("expected a number of pixels of at least 1"));
        request.longEdge = *edge;
        request.saveOptions.longEdge = *edge;
    }
    if (parser.isSet(kQuality)) {
        const std::optional<int> quality = boundedNumber(parser.value(kQuality), 1, 100);
        if (!quality)
            return invalid(kQuality, parser.value(kQuality), tr("expected a number from 1 to 100"));
        request.quality = *quality;
    }
    if (parser.isSet(kJobs)) {
        const std::optional<int> jobs = boundedNumber(parser.value(kJobs), 1, 4096);
        if (!jobs)
            return invalid(kJobs, parser.value(kJobs), tr("expected a number of at least 1"));
        request.jobs = *jobs;
    }
    if (parser.isSet(kShard)) {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(parser.value(kShard));
        const std::optional<int> count = match.hasMatch() ? boundedNumber(match.captured(2), 1, 1 << 20) : std::nullopt;
        const std::optional<int> index = count ? boundedNumber(match.captured(1), 0, *count - 1) : std::nullopt;
        if (!index)
            return invalid(kShard, parser.value(kShard), tr("expected K/N with 0 <= K < N"));
        request.shardIndex = *index;
        request.shardCount = *count;
    }
    return {};
}

QString readSaveOptions(const QCommandLineParser &parser, LMBatchRequest &request)
{
    const QString format = parser.value(kFormat).toLower();
    if (!LMFileTypes::saveFormatForExtension(format))
        return invalid(kFormat, parser.value(kFormat),
                       tr("unknown format (one of %1)").arg(LMFileTypes::saveExtensions().join(QStringLiteral(", "))));
    request.saveOptions.fileType = format;
    if (parser.isSet(kName)) {
        if (parser.value(kName).isEmpty())
            return invalid(kName, QStringLiteral("\"\""), tr("the name is empty"));
        request.saveOptions.keepFileName = false;
        request.saveOptions.commonName = parser.value(kName);
    }
    return {};
}

// After the format is known: the quality goes to the format's encoder. A JPEG photo saved
// as JPEG would otherwise keep its own quality and the number asked for would do nothing.
QString readQuality(const QCommandLineParser &parser, LMBatchRequest &request)
{
    if (request.quality < 0)
        return {};
    if (!request.saveOptions.encoder.setQuality(request.saveOptions.fileType, request.quality))
        return invalid(kQuality, parser.value(kQuality),
                       tr("the %1 format has no quality (jpg, jpeg, webp and avif have)")
                           .arg(request.saveOptions.fileType));
    request.saveOptions.keepJpegQuality = false;
    return {};
}

QString readRequest(const QCommandLineParser &parser, LMBatchRequest &request)
{
    request.watermarks = watermarksInOrder(parser);
    if (request.watermarks.isEmpty())
        return tr("give the watermarks with --preset, --text-template or --image-template");
    if (!parser.isSet(kOut) || parser.value(kOut).isEmpty())
        return tr("--out DIR: the output folder is missing");
    request.outputFolder = parser.value(kOut);
    request.inputs = parser.positionalArguments();
    if (request.inputs.isEmpty())
        return tr("no photos or folders given");
    request.recursive = parser.isSet(kRecursive);
    request.manifestPath = parser.value(kManifest);
    request.resume = parser.isSet(kResume);
    if (request.resume && request.manifestPath.isEmpty())
        return tr("--resume: needs --manifest FILE");
    request.json = parser.isSet(kJson);
    request.dryRun = parser.isSet(kDryRun);
    if (const QString error = readSaveOptions(parser, request); !error.isEmpty())
        return error;
    if (const QString error = readNumbers(parser, request); !error.isEmpty())
        return error;
    return readQuality(parser, request);
}

} // namespace

LMBatchCommandLine::Parsed LMBatchCommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Stamps the same watermarks onto every photo and writes them into one folder, as the "
           "window's save does. Exit status: 0 all written, 1 some failed, 2 usage or watermark "
           "error, 130 interrupted."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addOptions({kPreset, kTextTemplate, kImageTemplate, kOut, kFormat, kLongEdge, kQuality, kName, kRecursive,
                       kJobs, kShard, kManifest, kResume, kJson, kDryRun});
    parser.addPositionalArgument(tr("photos"), tr("Photos and folders of photos."), tr("PHOTOS|FOLDERS..."));

    Parsed parsed;
    if (!parser.parse(arguments)) {
        parsed.error = parser.errorText();
        return parsed;
    }
    if (parser.isSet(help)) {
        parsed.output = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.output = QStringLiteral("lumora-batch %1\n").arg(QCoreApplication::applicationVersion());
        return parsed;
    }
    LMBatchRequest request;
    parsed.error = readRequest(parser, request);
    if (parsed.error.isEmpty())
        parsed.request = request;
    return parsed;
}
