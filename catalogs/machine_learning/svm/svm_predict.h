#pragma once
// SVM Predict ("SVM"): loads a LIBSVM model file (written by SVM Train or by
// LIBSVM's own tools) and predicts one value per row of each new input
// matrix: a class label, a regression value, or +1 / -1 for a one-class model.
// Column j of a row is the feature of index j + 1; zero values are left out.
// With Probabilities on and a model that has them, the class probabilities of
// row i fill row i of ProbVector.
//
// Input:      InputMatrix (double-matrix, required; a new value activates)
// Outputs:    OutputVector (double-matrix, rows x 1), ProbVector
//             (double-matrix, rows x classes; while Probabilities is on)
// Parameters: ModelFileName (open dialog), RefreshModel (trigger: the file
//             loaded anew, the old model kept when it cannot be), Probabilities
//
// A model replaced by RefreshModel while an activation predicts lives on until
// that activation has ended. The model file is read only when it is a
// regular file (a FIFO is not waited on) that LIBSVM reads whole: its counts
// checked against its own lines first (ml::CheckModelText), a refused file
// given a second Error with the reason.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/machine_learning/common/ml_block.h"
#include "catalogs/machine_learning/svm/svm_library.h"

namespace Qev {

namespace svm_predict_defaults {
inline constexpr const char* kModelFileName = "MyModel.txt";
inline constexpr bool kProbabilities = false;
}  // namespace svm_predict_defaults

class CSVMPredict final : public ml::CMachineLearningBlock {
public:
    explicit CSVMPredict(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The model and whether it gives the probabilities of ProbVector's width.
    struct Prediction {
        ml::SharedModel model;
        bool probabilities = false;
    };

    void DeclareProbabilities(bool declared);
    // Whether the model gives probabilities, its width set in `width`; the
    // refusals posted with the hook's prefix.
    bool GivesProbabilities(const svm_model& model, const char* hook, std::int32_t& width);
    void RefreshModel();

    IString* m_modelFileName = nullptr;
    IBool* m_probabilitiesParameter = nullptr;

    // From Init to Done.
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IDatatype* m_probabilityOutput = nullptr;
    std::int32_t m_rows = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_width = 0;  // ProbVector's columns
    std::vector<svm_node> m_nodes;

    // Replaced by RefreshModel, read by each activation.
    std::mutex m_predictionLock;
    Prediction m_prediction;
};

}  // namespace Qev
