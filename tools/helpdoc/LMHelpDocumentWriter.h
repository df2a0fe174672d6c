#pragma once

#include "LMPdfInternalLinks.h"

#include <QHash>
#include <QString>
#include <QTextDocument>
#include <QTextLayout>

class QPdfWriter;

// Writes the help guide, an HTML file with its pictures beside it, as a paginated PDF:
// A4 with a text area that also fits a Letter page, a page number at the foot of each
// page, no heading left alone at the foot of a page, the links to sections inside the
// file working, and in the table of contents the page of each section in the cell beside
// its entry.
class LMHelpDocumentWriter
{
public:
    // False, with a message in error, when the guide cannot be read or written.
    bool write(const QString &htmlPath, const QString &pdfPath, QString *error);

private:
    void setUpDocument(QPdfWriter &writer, const QString &html, const QString &folder);
    // The first picture of the guide that is not a file in folder, or empty.
    QString missingPicture(const QString &folder) const;
    // Where each anchor of the laid-out document is: page and height on the page.
    QHash<QString, LMPdfInternalLinks::Target> anchorTargets(const QPdfWriter &writer) const;
    // Puts the page of its target into the cell to the right of each table cell that is
    // one internal link alone; answers whether any number changed.
    bool numberContentsEntries(const QHash<QString, LMPdfInternalLinks::Target> &targets);
    // The page of the middle of a line: a line that does not fit moves to the next page
    // without its block, and may start a hair above the page's edge.
    int pageOfLine(const QTextBlock &block, const QTextLine &line) const;
    // Starts a new page with the first heading that ends a page, its text being on the
    // next; answers whether one was moved.
    bool keepHeadingsWithText();
    void paint(QPdfWriter &writer);

    QTextDocument m_document;
    double m_pageHeight = 0;  // of the text area, in the writer's pixels
    double m_footerHeight = 0;
};
