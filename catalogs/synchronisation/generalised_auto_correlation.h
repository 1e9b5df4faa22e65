#pragma once
// Generalised autocorrelation ("generalised_auto_correlation", catalog
// "QevGP"): RR(epsilon, tau), the fraction of sample pairs tau apart whose
// Euclidean distance is at most epsilon, of a multichannel static time
// series, for every tau of a range (recurrence_rates.h).
//
// Input:      input (static time series; activates the block)
// Parameters: epsilon (double >= 0, 0.1), parameter_output_type (combo
//             "Scalar", "Function Of Tau"; 1; design time only; a change
//             rebuilds the pins below and resets the lags to their defaults)
// Function of tau (type 1):
//   Output:     output_function_of_tau (double-matrix, spread x 1: row i is
//               RR(epsilon, tau min + i))
//   Parameters: parameter_tau_min (int >= 1, 1), parameter_tau_spread (int
//               >= 1, 10; design time only; capped at Init to 2/3 of the
//               series' samples, with a warning). Tau min + spread must stay
//               below the number of samples.
// Scalar (type 0): the output output_scalar (double) and the parameter
//   parameter_tau (int >= 1, 1) are declared; nothing computes or writes
//   them yet.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CGeneralisedAutoCorrelation final : public CCatalogBlock {
public:
    explicit CGeneralisedAutoCorrelation(const OBJECT_CREATIONCTX* context);

    enum OutputType : std::int32_t { kScalar = 0, kFunctionOfTau = 1 };
    static constexpr double kDefaultEpsilon = 0.1;
    static constexpr std::int32_t kDefaultOutputType = kFunctionOfTau;
    static constexpr std::int32_t kDefaultTau = 1;
    static constexpr std::int32_t kDefaultTauMin = 1;
    static constexpr std::int32_t kDefaultTauSpread = 10;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RebuildModePins(std::int32_t type);

    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    IInt* m_outputType = nullptr;
    IDouble* m_epsilon = nullptr;
    IDoubleMatrix* m_output = nullptr;
    IInt* m_tau = nullptr;
    IInt* m_tauMin = nullptr;
    IInt* m_tauSpread = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_samples = 0;
    std::int32_t m_spread = 0;
    std::vector<const double*> m_channelData;
};

}  // namespace Qev
