#include "AppDelegate.h"

#include "LMApplyToAll.h"

void AppDelegate::applyWaterToAll()
{
    if (const std::shared_ptr<LMImageItemDataItem> reference = shownPhoto())
        LMApplyToAll::apply(m_document, reference);
}
