#include "LMTextTokens.h"

#include "LMRichText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QRegularExpression &tokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\{([a-z]+)(?::([^{}]*))?\\}"));
    return pattern;
}

std::optional<QString> counterText(const QString &argument, qint64 counter)
{
    if (argument.isNull())
        return QString::number(counter);
    bool ok = false;
    const int digits = argument.toInt(&ok);
    if (!ok || digits < 1 || digits > 12)
        return std::nullopt;
    return QStringLiteral("%1").arg(counter, digits, 10, QLatin1Char('0'));
}

// The token's value; none for a token it does not know, which then stays.
std::optional<QString> valueOf(const QString &name, const QString &argument, const LMPhotoFacts &facts,
                               qint64 counter)
{
    if (name == QLatin1String("counter"))
        return counterText(argument, counter);
    if (name == QLatin1String("date"))
        return facts.date.toString(argument.isNull() ? QStringLiteral("yyyy-MM-dd") : argument);
    if (!argument.isNull())
        return std::nullopt;
    const QFileInfo file(facts.filePath);
    const std::pair<const char *, QString> plain[] = {
        {"filename", file.fileName()},  {"name", file.completeBaseName()}, {"camera", facts.camera},
        {"lens", facts.lens},           {"iso", facts.iso},                {"exposure", facts.exposure},
        {"aperture", facts.aperture},   {"focal", facts.focal},            {"artist", facts.artist},
        {"copyright", facts.copyright}, {"width", QString::number(facts.pixelSize.width())},
        {"height", QString::number(facts.pixelSize.height())},
    };
    for (const auto &[key, value] : plain) {
        if (name == QLatin1String(key))
            return value;
    }
    return std::nullopt;
}

} // namespace

QStringList LMTextTokens::names()
{
    return {QStringLiteral("{filename}"), QStringLiteral("{name}"),     QStringLiteral("{date}"),
            QStringLiteral("{date:yyyy}"), QStringLiteral("{camera}"),  QStringLiteral("{lens}"),
            QStringLiteral("{iso}"),      QStringLiteral("{exposure}"), QStringLiteral("{aperture}"),
            QStringLiteral("{focal}"),    QStringLiteral("{artist}"),   QStringLiteral("{copyright}"),
            QStringLiteral("{width}"),    QStringLiteral("{height}"),   QStringLiteral("{counter}"),
            QStringLiteral("{counter:3}")};
}

bool LMTextTokens::hasTokens(const QString &text)
{
    return text.contains(tokenPattern());
}

QString LMTextTokens::expand(const QString &text, const LMPhotoFacts &facts, qint64 counter)
{
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : tokenPattern().globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        const std::optional<QString> value = valueOf(match.captured(1), match.captured(2), facts, counter);
        result += value ? *value : match.captured(0);
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString LMTextTokens::expandForFileName(const QString &text, const LMPhotoFacts &facts, qint64 counter)
{
    QString name = expand(text, facts, counter);
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('_'));
    return name;
}

LMRichText LMTextTokens::expand(const LMRichText &text, const LMPhotoFacts &facts, qint64 counter)
{
    LMRichText expanded;
    expanded.setDefaultFont(text.defaultFont());
    bool first = true;
    for (const LMRichText::Block &block : text.blocks()) {
        if (first)
            expanded.setFirstBlockFormat(block.format, block.charFormat);
        else
            expanded.appendBlock(block.format, block.charFormat);
        first = false;
        for (const LMRichText::Fragment &fragment : block.fragments)
            expanded.appendFragment(expand(fragment.text, facts, counter), fragment.format);
    }
    return expanded;
}
