#pragma once
// FilterBank ("filter_bank"): one channel of the input split into bands, each
// a cascade of four biquad sections from a row of ten coefficients (the
// built-in gammatone banks of 64 and 32 bands, made for 22050 Hz and used
// unchanged at any rate, or a custom matrix). Output channel i is band i;
// each filter keeps its history from one buffer to the next. The filters are
// made in a running patch only: at Init, and again whenever the custom matrix
// changes. 1e-20 is added to the input channel first (in place), which keeps
// the recursions out of denormal numbers on silence. With a built-in bank the
// custom matrix is disabled from Init to Done.
//
// Input:      input_buffer (base/audio_buffer, read-write, required);
//             activates the block
// Output:     output_buffer (base/audio_buffer, one channel a band)
// Parameters: filter (Custom, Gammatone - bands: 64, Gammatone - bands: 32;
//             1; fixed while running), custom_filter (double matrix of ten
//             columns and at least one row of finite numbers, B0 not 0; the
//             64-band table), channel_index (int >= 0, the last channel past
//             it; 0)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/auditory/gammatone_bank.h"
#include "common/primitives/signal.h"
#include "qev/IAudioBuffer.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFilterBank final : public CCatalogBlock {
public:
    static constexpr std::int32_t kCustom = 0;
    static constexpr std::int32_t kDefaultFilter = 1;
    static constexpr std::int32_t kDefaultChannel = 0;
    // What keeps a silent input out of the denormal numbers.
    static constexpr double kOffset = 1e-20;

    explicit CFilterBank(const OBJECT_CREATIONCTX* context);

    // Whether the value is a custom matrix the block takes: a double matrix
    // of kCoefficients columns and at least one row, every item finite and
    // every B0 (the seventh) other than 0.
    static bool IsCoefficientMatrix(IDatatype* value);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // The filters of the bank chosen, made afresh (nothing outside a run).
    void BuildFilters();
    std::vector<auditory::CoefficientRow> ChosenRows() const;
    // The shape of the custom matrix a block starts with (the first built-in
    // bank's rows of kCoefficients), and why a matrix is refused.
    counted<IDatatypeInitInfo> DefaultCustomShape();
    static std::string CustomMatrixRefusal();

    IInt* m_filter = nullptr;
    IDatatype* m_custom = nullptr;
    IInt* m_channel = nullptr;

    IStaticTimeSeries* m_input = nullptr;
    IDatatype* m_inputDatatype = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;
    std::int32_t m_lastChannel = 1;
    std::int32_t m_samples = 0;
    std::int32_t m_outputChannels = 0;
    std::vector<std::unique_ptr<prim::BiquadCascade>> m_filters;
};

}  // namespace Qev
