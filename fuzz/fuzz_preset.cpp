// Feeds arbitrary bytes to the watermark preset reader. A preset that reads must place on
// photos of any size with finite rectangles and write again to a preset that reads the
// same watermarks.
#include "LMComposeMark.h"
#include "LMFuzzChecks.h"
#include "LMWatermarkPreset.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    startFuzzApplication("fuzz_preset");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<LMWatermarkPreset> preset = LMWatermarkPreset::fromJson(bytes, &error);
    if (!preset) {
        check(!error.isEmpty());
        return 0;
    }
    check(preset->watermarks().size() <= LMWatermarkPreset::kMaxWatermarks);
    for (const auto &watermark : preset->watermarks()) {
        check(isFinite(watermark->waterInPhotoRect()));
        for (const QSizeF &target : {QSizeF(1280, 720), QSizeF(3, 40000), QSizeF(0, 0)}) {
            if (const std::optional<QRectF> placed = watermark->placedRect(preset->referenceSize(), target))
                check(isFinite(*placed));
        }
        (void)watermark->composeMark();
    }
    const std::optional<LMWatermarkPreset> again = LMWatermarkPreset::fromJson(preset->toJson(), &error);
    check(again && again->watermarks().size() == preset->watermarks().size());
    check(again->referenceSize() == preset->referenceSize());
    return 0;
}
