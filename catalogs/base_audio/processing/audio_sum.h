#pragma once
// AudioBufferArithmeticOperations ("AudioSummer"): one operation between
// every sample of an audio buffer and a double: x + c, x - c, c - x, x * c or
// x / c. Dividing by zero (either sign) is no failure: the block warns
// "Division by zero" for each channel and silences it. The picture shows the
// operation chosen. The output has the input's format; its creation time is
// the block's clock time, its other times are left as they are.
//
// Inputs:     "input sound buffer" (base/audio_buffer, required),
//             "input value" (double, required); both activate the block
// Output:     "output sound buffer" (base/audio_buffer)
// Parameter:  "Type of operation" (combo Sum, Buffer sub const, Const sub
//             Buffer, Mul, Div; 0)
#include <cstdint>
#include <string>

#include "catalogs/base_audio/processing/audio_block.h"
#include "qev/IAudioBuffer.h"

namespace Qev {

class CAudioSum final : public CCatalogBlock {
public:
    enum Operation : std::int32_t { kSum = 0, kSubtract = 1, kReverseSubtract = 2, kMultiply = 3, kDivide = 4 };

    static constexpr std::int32_t kDefaultOperation = kSum;
    // The picture of each operation (both subtractions share one).
    static constexpr std::uint32_t kSumBitmap = 8219;
    static constexpr std::uint32_t kSubtractBitmap = 8218;
    static constexpr std::uint32_t kMultiplyBitmap = 8217;
    static constexpr std::uint32_t kDivideBitmap = 8216;

    explicit CAudioSum(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void Declare();

    IAudioBuffer* m_input = nullptr;
    IDouble* m_value = nullptr;
    IAudioBuffer* m_output = nullptr;
    IInt* m_operation = nullptr;
    const ITimeSeries* m_inputSeries = nullptr;
    ITimeSeries* m_outputSeries = nullptr;
    base_audio::SeriesFormat m_format;
};

}  // namespace Qev
