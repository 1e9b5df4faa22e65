#pragma once
// ArithmeticMean ("ArithmeticMean"): the mean of the values arriving at the
// input, over all values since the last reset (infinite window) or over the
// last N (sliding window). Any datatype with the kernel's arithmetic and
// int-scalar operations is averaged through them; the output takes the
// input's class. A physical double's output gets the smallest scale found in
// the window.
//
// Input:      input_value (generic: arith_op and scalar_arith_op_int)
// Output:     output_value (the input's class)
// Parameters: buffer_mode (combo SlidingWindow, InfiniteWindow)
//             buffer_lenght (N, >= 1, 5)
//             sum_mode (combo AddSubtract, SubtractAdd, Reset: how the sliding
//                       sum is kept)
//             reset (trigger): the next value is the mean by itself
#include <cstdint>
#include <deque>
#include <string>

#include "sdk/catalog_block.h"

namespace Qev {

class CArithmeticMean final : public CCatalogBlock {
public:
    explicit CArithmeticMean(const OBJECT_CREATIONCTX* context);

    enum BufferMode : std::int32_t { kSlidingWindow = 0, kInfiniteWindow = 1 };
    enum SumMode : std::int32_t { kAddSubtract = 0, kSubtractAdd = 1, kResum = 2 };
    static constexpr std::int32_t kDefaultLength = 5;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void Restart();
    // The accumulator set to the sum of the window's values.
    void Resum();

    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IInt* m_bufferMode = nullptr;
    IInt* m_length = nullptr;
    IInt* m_sumMode = nullptr;
    counted<IDatatype> m_accumulator;
    std::deque<counted<IDatatype>> m_window;  // newest first
    std::int64_t m_count = 0;
    bool m_restart = true;
};

}  // namespace Qev
