#include "LMPdfInternalLinks.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Trailer {
    QByteArray size;
    QByteArray root;
    QByteArray info;
    QByteArray startXref;
};

bool readTrailer(const QString &text, Trailer &trailer)
{
    const QRegularExpression expression(QStringLiteral(
        "trailer\\s*<<\\s*/Size (\\d+)\\s*/Info (\\d+ 0 R)\\s*/Root (\\d+ 0 R)\\s*>>\\s*startxref\\s*(\\d+)\\s*%%EOF\\s*$"));
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return false;
    trailer = {match.captured(1).toLatin1(), match.captured(3).toLatin1(), match.captured(2).toLatin1(),
               match.captured(4).toLatin1()};
    return true;
}

QList<QByteArray> pageObjects(const QString &text)
{
    QList<QByteArray> pages;
    const QRegularExpression page(QStringLiteral("(\\d+) 0 obj\\n<<\\n/Type /Page\\n"));
    for (auto it = page.globalMatch(text); it.hasNext();)
        pages << it.next().captured(1).toLatin1();
    return pages;
}

} // namespace

QByteArray LMPdfInternalLinks::resolve(const QByteArray &pdf, const QHash<QString, Target> &targets, int *linked)
{
    const QString text = QString::fromLatin1(pdf);
    Trailer trailer;
    if (!readTrailer(text, trailer))
        return QByteArray();
    const QList<QByteArray> pages = pageObjects(text);
    const QRegularExpression link(QStringLiteral(
        "(\\d+) 0 obj\\n<<\\n/Type /Annot\\n/Subtype /Link\\n/Rect \\[([^\\]]*)\\]\\n/Border \\[0 0 0\\]\\n"
        "/A <<\\n/Type /Action\\n/S /URI\\n/URI \\(#([^)]*)\\)\\n>>\\n>>\\nendobj"));
    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    QByteArray xref = "xref\n";
    int count = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto target = targets.constFind(match.captured(3));
        if (target == targets.cend() || target->page < 0 || target->page >= pages.size())
            return QByteArray();
        const QByteArray number = match.captured(1).toLatin1();
        xref += number + " 1\n" + QByteArray::number(pdf.size() + update.size()).rightJustified(10, '0') + " 00000 n \n";
        update += number + " 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + match.captured(2).toLatin1()
                  + "]\n/Border [0 0 0]\n/Dest [" + pages.at(target->page) + " 0 R /XYZ 0 "
                  + QByteArray::number(target->y, 'f', 2) + " null]\n>>\nendobj\n";
        ++count;
    }
    if (linked)
        *linked = count;
    if (count == 0)
        return pdf;
    const QByteArray xrefOffset = QByteArray::number(pdf.size() + update.size());
    update += xref + "trailer\n<<\n/Size " + trailer.size + "\n/Info " + trailer.info + "\n/Root " + trailer.root
              + "\n/Prev " + trailer.startXref + "\n>>\nstartxref\n" + xrefOffset + "\n%%EOF\n";
    return pdf + update;
}
