#include "LMTextTabViewController.h"

#include "LMEditingContext.h"
#include "ui_LMTextTabViewController.h"

#include "LMFontManager.h"
#include "LMPhotoDocument.h"
#include "LMWatermarkScaling.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextLayout.h"
#include "LMTextWatermarkItem.h"

#include <QFontDatabase>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <optional>

Q_LOGGING_CATEGORY(lcLMTextTabFonts, "lumora.panels.textfont", QtInfoMsg)

namespace {

// Height of the container the refit lays the text out in: more than any text needs.
constexpr qreal kRefitContainerHeight = 10000000.0;

struct Run {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// The attribute run that contains position, or none where no character is (a block's end).
std::optional<Run> runAt(const QTextDocument &doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position < fragment.position() + fragment.length())
            return Run{fragment.position(), fragment.position() + fragment.length(), fragment.charFormat()};
    }
    return std::nullopt;
}

// Visits the runs of the span [from, to): each run met is treated whole, then the walk
// goes on from its end. treat may change the run's format, not the text.
template<class Treat>
void walkRuns(const QTextDocument &doc, int from, int to, Treat treat)
{
    to = std::min(to, doc.characterCount() - 1);
    int position = from;
    while (position < to) {
        const std::optional<Run> run = runAt(doc, position);
        if (!run) {
            const QTextBlock block = doc.findBlock(position);
            position = block.isValid() ? block.position() + block.length() : to;
            continue;
        }
        treat(*run);
        position = run->end;
    }
}

void setSpanFormat(QTextCursor &cursor, int from, int to, const QTextCharFormat &format)
{
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

void setRunFormat(QTextDocument &doc, const Run &run, const QTextCharFormat &format)
{
    QTextCursor cursor(&doc);
    setSpanFormat(cursor, run.start, run.end, format);
}

int textLength(const QTextDocument &doc)
{
    return doc.characterCount() - 1;
}

// The first run of a span, and whether another run there carries other attributes.
struct RunsSeen {
    std::optional<QTextCharFormat> first;
    bool several = false;
};

RunsSeen runsIn(const QTextDocument &doc, int from, int to)
{
    RunsSeen seen;
    walkRuns(doc, from, to, [&](const Run &run) {
        if (!seen.first)
            seen.first = run.format;
        else if (!LMRichText::sameFormat(*seen.first, run.format))
            seen.several = true;
    });
    return seen;
}

// The font a format gives, what it leaves unset taken from the document.
QFont fontOf(const QTextCharFormat &format, const QTextDocument &doc)
{
    return format.font().resolve(doc.defaultFont());
}

// The run's font with the other font's size.
QTextCharFormat withSizeOf(QTextCharFormat format, const QFont &font)
{
    format.clearProperty(QTextFormat::FontPixelSize);
    format.setFontPointSize(font.pointSizeF());
    return format;
}

// The run's font with the other font's family and face, keeping the run's size.
QTextCharFormat withNameOf(QTextCharFormat format, const QFont &font)
{
    format.setFontFamilies({font.family()});
    format.clearProperty(QTextFormat::FontFamily);
    if (font.styleName().isEmpty())
        format.clearProperty(QTextFormat::FontStyleName);
    else
        format.setFontStyleName(font.styleName());
    format.setFontWeight(font.weight());
    format.setFontItalic(font.italic());
    return format;
}

// The format that stands for the editor's selection: its first run's, else the caret's.
QTextCharFormat selectionFormat(const QTextCursor &cursor, const RunsSeen &seen)
{
    return seen.first ? *seen.first : cursor.charFormat();
}

// The editor's view has the keyboard focus in its window (also while the font panel is
// the active window).
bool hasFocusInItsWindow(const QGraphicsView &view)
{
    const QWidget *focus = view.window()->focusWidget();
    return focus && (focus == &view || view.isAncestorOf(focus));
}

} // namespace

QString LMTextTabViewController::fontName(const QFont &font)
{
    const QString face = font.styleName().isEmpty() ? QFontDatabase::styleString(font) : font.styleName();
    return face.isEmpty() ? font.family() : font.family() + QLatin1Char(' ') + face;
}

QFont LMTextTabViewController::placeholderFont()
{
    static const QFont placeholder = [] {
        const QString name = QString::fromLatin1(kLMDefaultFontName);
        QFont font;
        for (const QString &family : QFontDatabase::families()) {
            if (!name.startsWith(family + QLatin1Char(' ')))
                continue;
            const QString style = name.mid(family.size() + 1);
            if (QFontDatabase::styles(family).contains(style)) {
                font.setFamilies({family});
                font.setStyleName(style);
                font.setWeight(QFont::Weight(QFontDatabase::weight(family, style)));
                font.setItalic(QFontDatabase::italic(family, style));
                break;
            }
        }
        font.setPointSizeF(double(kLMDefaultFontSize));
        return font;
    }();
    return placeholder;
}

bool LMTextTabViewController::isOneRun(const QTextDocument &text)
{
    const RunsSeen seen = runsIn(text, 0, textLength(text));
    return seen.first && !seen.several;
}

LMTextTabViewController::EditedText LMTextTabViewController::editedText() const
{
    qint64 index = -1;
    std::shared_ptr<LMTextWatermarkItem> item = editedTextWatermark(&index);
    if (!item)
        return {};
    return {m_context->shownPhoto(), std::move(item), index};
}

QGraphicsTextItem *LMTextTabViewController::textEditor() const
{
    QGraphicsView *view = m_idDelegate ? m_idDelegate->textViewToLMTextTabViewCtrl() : nullptr;
    if (!view || !view->scene())
        return nullptr;
    if (auto *focused = qgraphicsitem_cast<QGraphicsTextItem *>(view->scene()->focusItem()))
        return focused;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (auto *text = qgraphicsitem_cast<QGraphicsTextItem *>(item))
            return text;
    }
    return nullptr;
}

void LMTextTabViewController::setTextWaterFont()
{
    qCDebug(lcLMTextTabFonts, "IBAction setTextWaterFont");
    if (showEditedFont())
        LMFontManager::sharedFontManager().orderFrontFontPanel(this);
}

bool LMTextTabViewController::showEditedFont()
{
    const EditedText edited = editedText();
    if (!edited.item)
        return false;
    LMFontManager &manager = LMFontManager::sharedFontManager();
    if (QGraphicsTextItem *editor = textEditor()) {
        // The editor's selection: the font of its first run, or several fonts.
        const QTextCursor cursor = editor->textCursor();
        const RunsSeen seen = runsIn(*editor->document(), cursor.selectionStart(), cursor.selectionEnd());
        const QTextCharFormat format = selectionFormat(cursor, seen);
        manager.setSelectedFont(seen.several ? placeholderFont() : fontOf(format, *editor->document()), seen.several);
    } else {
        const QTextDocument &text = *edited.item->textStorage();
        const RunsSeen seen = runsIn(text, 0, textLength(text));
        if (!seen.first)
            manager.setSelectedFont(fontOf(text.begin().charFormat(), text), false);
        else if (seen.several)
            manager.setSelectedFont(placeholderFont(), true);
        else
            manager.setSelectedFont(fontOf(*seen.first, text), false);
    }
    return true;
}

std::optional<QColor> LMTextTabViewController::textColor() const
{
    if (QGraphicsTextItem *editor = textEditor()) {
        const QTextCursor cursor = editor->textCursor();
        return LMTextLayout::colorOf(
            selectionFormat(cursor, runsIn(*editor->document(), cursor.selectionStart(), cursor.selectionEnd())));
    }
    const EditedText edited = editedText();
    if (!edited.item)
        return std::nullopt;
    const QTextDocument &text = *edited.item->textStorage();
    const RunsSeen seen = runsIn(text, 0, textLength(text));
    return LMTextLayout::colorOf(seen.first ? *seen.first : text.begin().charFormat());
}

void LMTextTabViewController::changeFont(LMFontManager &manager)
{
    qCDebug(lcLMTextTabFonts, "changeFont");
    if (QGraphicsTextItem *editor = textEditor()) {
        changeFontInEditor(manager, *editor);
        return;
    }
    const EditedText edited = editedText();
    if (!edited.item)
        return;

    const QFont placeholder = placeholderFont();
    const QFont converted = manager.convertFont(placeholder);
    qCDebug(lcLMTextTabFonts, "oldFontSize %lf --> %lf", placeholder.pointSizeF(), converted.pointSizeF());
    qCDebug(lcLMTextTabFonts, "oldFontName %s --> %s", qPrintable(fontName(placeholder)),
            qPrintable(fontName(converted)));
    const bool sizeChanged = std::abs(converted.pointSizeF() - double(kLMDefaultFontSize)) > double(0.000001f);
    const bool nameChanged = fontName(converted) != QString::fromLatin1(kLMDefaultFontName);
    if (!sizeChanged && !nameChanged) {
        qCDebug(lcLMTextTabFonts, "FontColor");
        return;
    }
    // An empty text has no run to change (and nothing to lay out).
    if (edited.item->textStorage()->isEmpty())
        return;

    const std::unique_ptr<QTextDocument> restyled = LMRichText::fromDocument(*edited.item->textStorage()).toDocument();
    QTextDocument &text = *restyled;
    if (sizeChanged && nameChanged) {
        qCDebug(lcLMTextTabFonts, "FontColor and FontSize change");
        QTextCharFormat font;
        font.setFont(converted, QTextCharFormat::FontPropertiesSpecifiedOnly);
        QTextCursor whole(&text);
        whole.select(QTextCursor::Document);
        whole.mergeCharFormat(font);
    } else if (sizeChanged) {
        qCDebug(lcLMTextTabFonts, "FontSize change");
        walkRuns(text, 0, textLength(text),
                 [&](const Run &run) { setRunFormat(text, run, withSizeOf(run.format, converted)); });
    } else {
        qCDebug(lcLMTextTabFonts, "fontName change");
        // Each run takes the chosen family or face over its own font, so a family change
        // does not carry the placeholder's bold face into the text.
        walkRuns(text, 0, textLength(text), [&](const Run &run) {
            setRunFormat(text, run, withNameOf(run.format, manager.convertFont(fontOf(run.format, text))));
        });
    }
    pushRestyledText(edited, text, tr("Change Font"));
}

void LMTextTabViewController::pushRestyledText(const EditedText &edited, QTextDocument &restyled,
                                               const QString &name)
{
    LMPhotoDocument *document = m_context ? &m_context->document() : nullptr;
    if (!document)
        return;
    // The width and the top edge stay; the height becomes what the text needs.
    const QRectF rect = edited.item->waterInPhotoRect();
    const LMRichText text = LMRichText::fromDocument(restyled);
    const qreal used = LMTextLayout(restyled, rect.width(), kRefitContainerHeight).usedHeight();
    const QRectF refitted(rect.x(), rect.y() + rect.height() - used, rect.width(), used);
    const QRectF placed = LMWatermarkScaling::pullBack(refitted, edited.photo->photoSize());
    if (text == LMRichText::fromDocument(*edited.item->textStorage()) && placed == rect)
        return;

    auto *step = new QUndoCommand(name);
    using Property = LMSetWatermarkValueCommand::Property;
    new LMSetWatermarkValueCommand(*document, edited.photo, edited.index, Property::Text, text, 0, step);
    if (placed != rect)
        new LMSetWatermarkValueCommand(*document, edited.photo, edited.index, Property::Rect, placed, 0, step);
    document->undoStack()->push(step);
}

void LMTextTabViewController::changeAttributes(LMFontManager &manager)
{
    qCDebug(lcLMTextTabFonts, "changeAttributes");
    if (QGraphicsTextItem *editor = textEditor()) {
        changeAttributesInEditor(manager, *editor);
        return;
    }
    const EditedText edited = editedText();
    LMPhotoDocument *document = m_context ? &m_context->document() : nullptr;
    if (!edited.item || !document || edited.item->textStorage()->isEmpty())
        return;
    const std::unique_ptr<QTextDocument> restyled = LMRichText::fromDocument(*edited.item->textStorage()).toDocument();
    QTextDocument &text = *restyled;
    walkRuns(text, 0, textLength(text),
             [&](const Run &run) { setRunFormat(text, run, manager.convertAttributes(run.format)); });
    const LMRichText converted = LMRichText::fromDocument(text);
    if (converted == LMRichText::fromDocument(*edited.item->textStorage()))
        return;
    const LMFontConversion &conversion = manager.lastConversion();
    auto *step = new LMSetWatermarkValueCommand(*document, edited.photo, edited.index,
                                                LMSetWatermarkValueCommand::Property::Text, converted,
                                                conversion.gesture());
    if (conversion.aspect() == LMFontConversion::Aspect::TextColor)
        step->setText(tr("Change Text Colour"));
    document->undoStack()->push(step);
}

// The editor's text is the watermark's own document: the change is one step of its undo.
// Each selected run is converted, so the one aspect changed is all that changes.
void LMTextTabViewController::changeFontInEditor(LMFontManager &manager, QGraphicsTextItem &editor)
{
    const QTextCursor selection = editor.textCursor();
    if (!selection.hasSelection())
        return;
    QTextDocument &text = *editor.document();
    QTextCursor edit(&text);
    edit.beginEditBlock();
    walkRuns(text, selection.selectionStart(), selection.selectionEnd(), [&](const Run &run) {
        setSpanFormat(edit, std::max(run.start, selection.selectionStart()),
                      std::min(run.end, selection.selectionEnd()), manager.convertAttributes(run.format));
    });
    edit.endEditBlock();
}

void LMTextTabViewController::changeAttributesInEditor(LMFontManager &manager, QGraphicsTextItem &editor)
{
    const QTextCursor selection = editor.textCursor();
    if (!selection.hasSelection())
        return;
    QTextDocument &text = *editor.document();
    QGraphicsView *view = m_idDelegate ? m_idDelegate->textViewToLMTextTabViewCtrl() : nullptr;
    const bool focused = view && hasFocusInItsWindow(*view);
    QTextCursor edit(&text);
    edit.beginEditBlock();
    walkRuns(text, selection.selectionStart(), selection.selectionEnd(), [&](const Run &run) {
        // Open without the focus, every run met is converted whole.
        const int from = focused ? std::max(run.start, selection.selectionStart()) : run.start;
        const int to = focused ? std::min(run.end, selection.selectionEnd()) : run.end;
        setSpanFormat(edit, from, to, manager.convertAttributes(run.format));
    });
    edit.endEditBlock();
}
