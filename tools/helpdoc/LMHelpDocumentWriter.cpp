#include "LMHelpDocumentWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace {

constexpr int kResolution = 300;
// A4, with margins that leave a text area of 170 x 245 mm: it fits on Letter (216 x 279 mm)
// as well, printed at full size.
const QMarginsF kMarginsMm(20, 18, 20, 22);
constexpr double kFooterMm = 12;

double millimetres(double mm)
{
    return mm / 25.4 * kResolution;
}

// The single internal link a block consists of, or empty.
QString soleInternalLink(const QTextBlock &block)
{
    QString href;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().trimmed().isEmpty())
            continue;
        const QString fragmentHref = fragment.charFormat().anchorHref();
        if (!fragmentHref.startsWith(QLatin1Char('#')) || (!href.isEmpty() && href != fragmentHref))
            return QString();
        href = fragmentHref;
    }
    return href.mid(1);
}

} // namespace

bool LMHelpDocumentWriter::write(const QString &htmlPath, const QString &pdfPath, QString *error)
{
    QFile source(htmlPath);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(htmlPath);
        return false;
    }
    const QString html = QString::fromUtf8(source.readAll());
    const QString temporary = pdfPath + QStringLiteral(".part");
    QHash<QString, LMPdfInternalLinks::Target> targets;
    {
        QPdfWriter writer(temporary);
        setUpDocument(writer, html, QFileInfo(htmlPath).absolutePath());
        const QString missing = missingPicture(QFileInfo(htmlPath).absolutePath());
        if (!missing.isEmpty()) {
            *error = QStringLiteral("the guide's picture %1 is missing").arg(missing);
            return false;
        }
        for (int pass = 0; pass < 8; ++pass) {
            const bool moved = keepHeadingsWithText();
            targets = anchorTargets(writer);
            if (!numberContentsEntries(targets) && !moved)
                break;
        }
        paint(writer);
    }
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot write %1").arg(temporary);
        return false;
    }
    int linked = 0;
    const QByteArray pdf = LMPdfInternalLinks::resolve(written.readAll(), targets, &linked);
    written.close();
    written.remove();
    if (pdf.isEmpty()) {
        *error = QStringLiteral("a link of the guide names no section, or the PDF is not as expected");
        return false;
    }
    QFile out(pdfPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) {
        *error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    return true;
}

void LMHelpDocumentWriter::setUpDocument(QPdfWriter &writer, const QString &html, const QString &folder)
{
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(kMarginsMm, QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Tessivo Lumora Help"));
    writer.setCreator(QStringLiteral("Tessivo Lumora"));
    m_document.documentLayout()->setPaintDevice(&writer);
    m_document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    m_document.setDocumentMargin(0);
    m_document.setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    m_document.setHtml(html);
    const QSizeF area = writer.pageLayout().paintRectPixels(kResolution).size();
    m_footerHeight = millimetres(kFooterMm);
    m_pageHeight = area.height() - m_footerHeight;
    m_document.setPageSize(QSizeF(area.width(), m_pageHeight));
}

QString LMHelpDocumentWriter::missingPicture(const QString &folder) const
{
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (!QFileInfo(QDir(folder).filePath(name)).isFile())
                return name;
        }
    }
    return QString();
}

QHash<QString, LMPdfInternalLinks::Target> LMHelpDocumentWriter::anchorTargets(const QPdfWriter &writer) const
{
    const QPageLayout layout = writer.pageLayout();
    const double pageTop = layout.fullRect(QPageLayout::Point).height() - layout.paintRect(QPageLayout::Point).top();
    QHash<QString, LMPdfInternalLinks::Target> targets;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const double blockTop = m_document.documentLayout()->blockBoundingRect(block).top();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList names = fragment.charFormat().anchorNames();
            if (names.isEmpty())
                continue;
            const QTextLine line = block.layout()->lineForTextPosition(fragment.position() - block.position());
            const double top = blockTop + (line.isValid() ? line.y() : 0);
            const int page = line.isValid() ? pageOfLine(block, line) : int(std::floor(top / m_pageHeight));
            // A little above the line, so that it is not at the very edge of the view.
            const double y = pageTop - (top - page * m_pageHeight) * 72.0 / kResolution + 12;
            for (const QString &name : names)
                targets.insert(name, {page, y});
        }
    }
    return targets;
}

bool LMHelpDocumentWriter::numberContentsEntries(const QHash<QString, LMPdfInternalLinks::Target> &targets)
{
    bool changed = false;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QString name = soleInternalLink(block);
        QTextCursor cursor(block);
        QTextTable *table = cursor.currentTable();
        if (name.isEmpty() || !targets.contains(name) || !table)
            continue;
        const QTextTableCell entry = table->cellAt(cursor);
        if (entry.column() + 1 >= table->columns())
            continue;
        const QTextTableCell numberCell = table->cellAt(entry.row(), entry.column() + 1);
        const QString number = QString::number(targets.value(name).page + 1);
        QTextCursor numberCursor = numberCell.firstCursorPosition();
        numberCursor.setPosition(numberCell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        if (numberCursor.selectedText() == number)
            continue;
        numberCursor.insertText(number);
        changed = true;
    }
    return changed;
}

int LMHelpDocumentWriter::pageOfLine(const QTextBlock &block, const QTextLine &line) const
{
    const double middle = m_document.documentLayout()->blockBoundingRect(block).top() + line.y() + line.height() / 2;
    return int(std::floor(middle / m_pageHeight));
}

bool LMHelpDocumentWriter::keepHeadingsWithText()
{
    const auto pageOf = [this](const QTextBlock &block) {
        return block.layout()->lineCount() > 0 ? pageOfLine(block, block.layout()->lineAt(0)) : -1;
    };
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (block.blockFormat().headingLevel() == 0 || !next.isValid() || pageOf(next) == pageOf(block)
            || (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        // One at a time: the move changes where every later block falls.
        return true;
    }
    return false;
}

void LMHelpDocumentWriter::paint(QPdfWriter &writer)
{
    QPainter painter(&writer);
    const double width = m_document.pageSize().width();
    QFont footerFont(QStringLiteral("DejaVu Sans"), 8);
    for (int page = 0; page < m_document.pageCount(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page * m_pageHeight);
        // A pixel short of the page's end: a picture that starts the next page must not
        // show its first row here.
        m_document.drawContents(&painter, QRectF(0, page * m_pageHeight, width, m_pageHeight - 1));
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(QColor(110, 110, 110));
        const QRectF footer(0, m_pageHeight, width, m_footerHeight);
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Tessivo Lumora Help  \u00b7  %1").arg(page + 1));
    }
}
