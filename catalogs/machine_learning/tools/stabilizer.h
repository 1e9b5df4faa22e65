#pragma once
// Stabilizer ("Stabilizer"): steadies the output of a classifier. It keeps
// the last n input values (n = NValues, fixed at Init) with how often each
// occurs in that window and, at each new input, outputs the most frequent one
// when its share of the window (in percent) reaches Threshold, else
// NotRecValue. Ties go to the value entered most recently. A new window holds
// n zero entries of count 0; a value that is no entry of positive frequency
// (inputs of 0 into a new window, say) recognises nothing: Recognized 0,
// OutputValue and MaxFreqVal NotRecValue, MaxFreq 0.
//
// Input:      InputValue (double; a new value activates)
// Outputs:    Recognized (int, 1 or 0), OutputValue (double), buffer
//             (double-matrix 1 x n, most recent first), max_freq (double,
//             percent), max_freq_val (double)
// Parameters: NValues (>= 1, 10), Threshold (0 to 100, 80), NotRecValue (-1)
#include <cstdint>
#include <vector>

#include "catalogs/machine_learning/common/ml_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace stabilizer_defaults {
inline constexpr std::int32_t kNValues = 10;
inline constexpr double kThreshold = 80.0;
inline constexpr double kNotRecValue = -1.0;
}  // namespace stabilizer_defaults

class CStabilizer final : public ml::CMachineLearningBlock {
public:
    explicit CStabilizer(const OBJECT_CREATIONCTX* context);

    // One place of the window: a value, its count and frequency (percent).
    struct Entry {
        double value = 0.0;
        std::int32_t count = 0;
        double frequency = 0.0;
    };

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();

    IInt* m_nValues = nullptr;
    IDouble* m_threshold = nullptr;
    IDouble* m_notRecValue = nullptr;

    // From Init to Done.
    IDouble* m_input = nullptr;
    IInt* m_recognized = nullptr;
    IDouble* m_outputValue = nullptr;
    IDatatype* m_buffer = nullptr;
    IDouble* m_maxFrequency = nullptr;
    IDouble* m_maxFrequencyValue = nullptr;
    std::vector<Entry> m_window;
};

}  // namespace Qev
