#include "LMTextWatermarkItem.h"

#include "LMArchiveClassRegistry.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"
#include "LMRichText.h"

LM_REGISTER_ARCHIVE_CLASS(LMTextWatermarkItem);

LMTextWatermarkItem::LMTextWatermarkItem()
    : m_textStorage(std::make_unique<QTextDocument>())
{
}

LMTextWatermarkItem::LMTextWatermarkItem(LMKeyedUnarchiver &coder)
    : LMWatermarkBaseItem(coder)
    , m_textStorage(std::make_unique<QTextDocument>())
{
    coder.decodeObjectWith(kLMTextStorage, LMRichText::kArchiveClassName, [this](LMKeyedUnarchiver &c) {
        LMRichText::initWithCoder(c).applyTo(*m_textStorage);
    });
}

LMTextWatermarkItem::~LMTextWatermarkItem() = default;

void LMTextWatermarkItem::setTextStorage(const QTextDocument &text)
{
    m_textStorage.reset(text.clone());
}

void LMTextWatermarkItem::setTextStorage(const LMRichText &text)
{
    m_textStorage = text.toDocument();
}

void LMTextWatermarkItem::encodeWithCoder(LMKeyedArchiver &coder) const
{
    LMWatermarkBaseItem::encodeWithCoder(coder);
    const LMRichText text = LMRichText::fromDocument(*m_textStorage);
    coder.encodeObjectWith(kLMTextStorage, LMRichText::kArchiveClassName,
                           [&](LMKeyedArchiver &c) { text.encodeWithCoder(c); });
}

std::shared_ptr<LMTextWatermarkItem> LMTextWatermarkItem::initWithCoder(LMKeyedUnarchiver &coder)
{
    return std::make_shared<LMTextWatermarkItem>(coder);
}
