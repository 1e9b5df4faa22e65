#pragma once
// Standardize ("Standardize"): standardises each feature vector against the
// training set on its input (see standardize.h for the step), with the
// training set's significant digits on a second input when rounding. The
// statistics follow each new training set.
//
// Inputs:     InFeatureVector (double-matrix 1 x c), TrainingSet
//             (double-matrix r x c; both activate), SdFeatureVector (int-matrix
//             1 x c), SdTrainingSet (int-matrix r x c; both while rounding)
// Output:     OutFeatureVector (double-matrix 1 x c)
// Parameter:  Mode (round to significant digits, false; design time)
//
// r and c are those of Init; a training set that has shrunk since is not
// read past its end (the activation is reported and leaves the output).
#include <cstdint>
#include <string>

#include "catalogs/machine_learning/tools/standardize.h"

namespace Qev {

class CStandardizeImpl final : public ml::CStandardizeBlock {
public:
    explicit CStandardizeImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override { m_mode = nullptr; }
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_training = nullptr;
    IDatatype* m_trainingDigits = nullptr;
    std::int32_t m_rows = 0;
    TIME m_trainingTime = 0;
};

}  // namespace Qev
