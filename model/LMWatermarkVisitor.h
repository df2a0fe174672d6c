#pragma once

class LMImageWatermarkItem;
class LMTextWatermarkItem;
class LMWatermarkBaseItem;

// One visit per kind, for a coding that writes each kind's own fields (the preset file).
// A kind without a visit of its own comes to visitOther, so it is never passed over unseen.
class LMWatermarkVisitor
{
public:
    virtual ~LMWatermarkVisitor() = default;
    virtual void visit(const LMTextWatermarkItem &text) = 0;
    virtual void visit(const LMImageWatermarkItem &picture) = 0;
    virtual void visitOther(const LMWatermarkBaseItem &watermark) = 0;
};
