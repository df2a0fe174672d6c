#include "LMTextWatermarkItem.h"

LMTextWatermarkItem::LMTextWatermarkItem()
    : m_textStorage(std::make_unique<QTextDocument>())
{
}

LMTextWatermarkItem::~LMTextWatermarkItem() = default;

void LMTextWatermarkItem::setTextStorage(const QTextDocument &text)
{
    m_textStorage.reset(text.clone());
}
