#include "LMImageWatermarkItem.h"

#include "LMArchiveClassRegistry.h"

LM_REGISTER_ARCHIVE_CLASS(LMImageWatermarkItem);

LMImageWatermarkItem::LMImageWatermarkItem(LMKeyedUnarchiver &coder)
    : LMWatermarkBaseItem(coder)
{
}

LMImageWatermarkItem::~LMImageWatermarkItem() = default;

std::shared_ptr<LMImageWatermarkItem> LMImageWatermarkItem::initWithCoder(LMKeyedUnarchiver &coder)
{
    return std::make_shared<LMImageWatermarkItem>(coder);
}
