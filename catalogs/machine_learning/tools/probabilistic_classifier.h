#pragma once
// ProbabilisticClassifier ("probabilisticclassifier"): rates one scalar
// against a set of one-dimensional distributions, one output per
// distribution. Row r of the parameter matrix (type, flipped, centre c,
// deviation or steepness s) gives output r:
//   type 0, gaussian: exp(-(x - c)^2 / (2 s^2)) (1 at x = c),
//   type 1, sigmoid:  1 / (exp(-(x - c) s) + 1),
// and 1 minus that when flipped is 1 (the "rarity" of x). A row of another
// type gives 0 (1 when flipped) and is reported once a run.
//
// Input:      classifierinput (double; meant in 0 .. 1, not clamped; a new
//             value activates)
// Outputs:    rarityoutput_i, rarityoutput_ii, ... (double, one per row)
// Parameters: raritynumberinputid (rows and outputs, 1 to 100, 2; design
//             time), classifiermatrixparameter (double-matrix rows x 4; its
//             size follows the rows, keeping the rows both sizes share)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/machine_learning/common/ml_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace probabilistic_classifier_defaults {
inline constexpr std::int32_t kRows = 2;
inline constexpr std::int32_t kMaxRows = 100;
inline constexpr std::int32_t kColumns = 4;
enum Column : std::int32_t { kType = 0, kFlipped = 1, kCenter = 2, kSpread = 3 };
inline constexpr double kGaussian = 0.0;
inline constexpr double kSigmoid = 1.0;
}  // namespace probabilistic_classifier_defaults

namespace ml {
// "rarityoutput_" and k + 1 letters "i".
std::string RarityOutputID(std::int32_t k);
}  // namespace ml

class CProbabilisticClassifier final : public ml::CMachineLearningBlock {
public:
    explicit CProbabilisticClassifier(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareOutputs();
    void BindPins();

    std::int32_t m_rows = probabilistic_classifier_defaults::kRows;
    std::vector<std::string> m_outputIDs;
    IDatatype* m_matrix = nullptr;

    // From Init to Done.
    IDouble* m_input = nullptr;
    std::vector<IDouble*> m_outputs;
    bool m_reportedType = false;
};

}  // namespace Qev
