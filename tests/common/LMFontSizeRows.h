#pragma once

#include "LMFontSizeLimit.h"

#include <QTest>

// Font sizes around the largest size the text engine draws, each with the size that
// should come out of a door that clamps: columns "size" and "expected".
inline void addFontSizesAroundTheLimit()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("expected");
    QTest::newRow("ordinary") << 48.0 << 48.0;
    QTest::newRow("just below the limit") << kLMMaxFontSize - 0.5 << kLMMaxFontSize - 0.5;
    QTest::newRow("at the limit") << kLMMaxFontSize << kLMMaxFontSize;
    QTest::newRow("just above the limit") << kLMMaxFontSize + 0.5 << kLMMaxFontSize;
    QTest::newRow("65535") << 65535.0 << kLMMaxFontSize;
    QTest::newRow("65536, drawn as boxes") << 65536.0 << kLMMaxFontSize;
    QTest::newRow("100000") << 100000.0 << kLMMaxFontSize;
}
