#pragma once

#include "LMWatermarkBaseItem.h"

#include <QTextDocument>
#include <memory>

// A block of styled text. The text storage is a QTextDocument whose character formats
// carry the font (size in photo units), the colours with their alpha and the other
// attributes; the text's transparency is the alpha of its foreground colour.
class LMTextWatermarkItem : public LMWatermarkBaseItem
{
public:
    LMTextWatermarkItem();
    ~LMTextWatermarkItem() override;

    // The item's own document, which editors change in place.
    QTextDocument *textStorage() const { return m_textStorage.get(); }
    // Replaces the document with a fresh one holding a copy of the given text.
    void setTextStorage(const QTextDocument &text);

private:
    std::unique_ptr<QTextDocument> m_textStorage;
};
