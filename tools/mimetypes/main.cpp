#include "LMFileTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QStringList>
#include <cstdio>

// lumora-mimetypes TEMPLATE OUT: writes TEMPLATE to OUT with the MIME types of every
// readable photo type filled in: "@MIME_TYPES@" becomes the list "a;b;", and a line
// holding "@MIME_TYPE@" is repeated once for each type. The types are the freedesktop
// shared MIME database's for each extension of the file-type table.
// lumora-mimetypes --extensions: the readable extensions, one a line.
namespace {

QStringList readableMimeTypes()
{
    const QMimeDatabase database;
    QStringList types;
    for (const QString &extension : LMFileTypes::readExtensions()) {
        for (const QMimeType &type : database.mimeTypesForFileName(QStringLiteral("photo.") + extension)) {
            if (type.isValid() && !type.isDefault() && !types.contains(type.name()))
                types << type.name();
        }
    }
    return types;
}

QByteArray fill(const QByteArray &text, const QStringList &types)
{
    QByteArray joined;
    for (const QString &type : types)
        joined += type.toUtf8() + ';';
    QByteArray out;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.contains("@MIME_TYPE@")) {
            out += QByteArray(line).replace("@MIME_TYPES@", joined) + '\n';
            continue;
        }
        for (const QString &type : types)
            out += QByteArray(line).replace("@MIME_TYPE@", type.toUtf8()) + '\n';
    }
    out.chop(1);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--extensions")) {
        for (const QString &extension : LMFileTypes::readExtensions())
            std::printf("%s\n", qPrintable(extension));
        return 0;
    }
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: lumora-mimetypes TEMPLATE OUT | --extensions\n");
        return 2;
    }
    const QStringList types = readableMimeTypes();
    QFile in(arguments.at(1));
    QFile out(arguments.at(2));
    if (types.isEmpty() || !in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "lumora-mimetypes: no MIME database, or cannot read %s or write %s\n",
                     qPrintable(arguments.at(1)), qPrintable(arguments.at(2)));
        return 1;
    }
    const QByteArray text = fill(in.readAll(), types);
    return out.write(text) == text.size() ? 0 : 1;
}
