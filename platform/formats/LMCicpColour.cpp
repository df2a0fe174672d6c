#include "LMCicpColour.h"

#include <QPointF>
#include <array>

namespace {

// H.273 code points used here.
constexpr int kUnspecified = 2;
constexpr int kPrimariesBt709 = 1;
constexpr int kPrimariesBt2020 = 9;
constexpr int kPrimariesDisplayP3 = 12;
constexpr int kTransferBt709 = 1;
constexpr int kTransferLinear = 8;
constexpr int kTransferSrgb = 13;
constexpr int kTransferBt2020TenBit = 14;
constexpr int kTransferBt2020TwelveBit = 15;

// A 2 x 2 integer matrix acting on (x, y), row major.
using Matrix = std::array<int, 4>;

Matrix multiplied(const Matrix &a, const Matrix &b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}

// Qt's transformations: mirror, then flip, then a quarter turn clockwise (y downwards).
Matrix matrixOf(QImageIOHandler::Transformations t)
{
    Matrix m = {1, 0, 0, 1};
    if (t.testFlag(QImageIOHandler::TransformationMirror))
        m = multiplied({-1, 0, 0, 1}, m);
    if (t.testFlag(QImageIOHandler::TransformationFlip))
        m = multiplied({1, 0, 0, -1}, m);
    if (t.testFlag(QImageIOHandler::TransformationRotate90))
        m = multiplied({0, -1, 1, 0}, m);
    return m;
}

} // namespace

QColorSpace LMCicpColour::colourSpace(int primaries, int transfer)
{
    const bool srgbPrimaries = primaries == kPrimariesBt709 || primaries == kUnspecified;
    const bool srgbTransfer = transfer == kTransferSrgb || transfer == kTransferBt709 || transfer == kUnspecified;
    const bool bt709Like = transfer == kTransferBt709 || transfer == kTransferBt2020TenBit || transfer == kTransferBt2020TwelveBit;
    if (srgbPrimaries && srgbTransfer)
        return QColorSpace(QColorSpace::SRgb);
    if (srgbPrimaries && transfer == kTransferLinear)
        return QColorSpace(QColorSpace::SRgbLinear);
    if (primaries == kPrimariesDisplayP3 && (transfer == kTransferSrgb || transfer == kUnspecified))
        return QColorSpace(QColorSpace::DisplayP3);
    if (primaries == kPrimariesBt2020 && (bt709Like || transfer == kUnspecified))
        return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797), QPointF(0.131, 0.046),
                           QColorSpace::TransferFunction::SRgb);
    return {};
}

QImageIOHandler::Transformations LMCicpColour::transformation(int quarterTurns, int mirror)
{
    // The file's own operations as one matrix: a counter-clockwise turn is the inverse of
    // Qt's clockwise one, applied quarterTurns times, then the mirror.
    Matrix file = {1, 0, 0, 1};
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i)
        file = multiplied({0, 1, -1, 0}, file);
    if (mirror == 0)
        file = multiplied({1, 0, 0, -1}, file);
    else if (mirror == 1)
        file = multiplied({-1, 0, 0, 1}, file);
    for (int bits = 0; bits < 8; ++bits) {
        const auto candidate = QImageIOHandler::Transformations(bits);
        if (matrixOf(candidate) == file)
            return candidate;
    }
    return QImageIOHandler::TransformationNone;
}
