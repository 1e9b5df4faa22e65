#include "catalogs/machine_learning/tools/standardize_input.h"

namespace Qev {

namespace {

using namespace ml;

constexpr const char* kTrainingInput = "TrainingSet";
constexpr const char* kTrainingDigitsInput = "SdTrainingSet";

}  // namespace

CStandardizeImpl::CStandardizeImpl(const OBJECT_CREATIONCTX* context) : CStandardizeBlock(context) { ActivateOn({}); }

void CStandardizeImpl::InitSignature()
{
    RegisterFeatureInput();
    RegisterKernelInput(pin_info(kTrainingInput)
                            .name("Input training set")
                            .description("The training set on which mean and standard deviation are computed. Each "
                                         "column represents an attribute, each row represents an instance."),
                        kDoubleMatrix);
    SetActivatingInput(kTrainingInput, true);
    RegisterFeatureOutput();
    RegisterMode();
}

void CStandardizeImpl::CheckSignature()
{
    BindMode();
    SetActivatingInput(kFeatureInput, true);
    SetActivatingInput(kTrainingInput, true);
}

void CStandardizeImpl::OnChangedParameter(const std::string& id)
{
    if (id != kModeID)
        return;
    try {
        if (Rounding()) {
            RegisterFeatureDigits();
            RegisterKernelInput(pin_info(kTrainingDigitsInput)
                                    .name("Significant digits of the training set")
                                    .description("A matrix as big as the training set, whose items are the nunber "
                                                 "of significant digits of each item of the training set."),
                                kIntMatrix);
        } else {
            RemoveInput(kFeatureDigitsInput);
            RemoveInput(kTrainingDigitsInput);
        }
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CStandardizeImpl::OnInit()
{
    try {
        m_training = GetInputDatatype<IDoubleMatrix>(kTrainingInput);
        const IMatrix<double>& training = MatrixView<double>(m_training);
        m_rows = training.GetRows();
        if (!BindFeature())
            return false;
        if (FeatureColumns() != training.GetCols()) {
            NotifyError("The input feature vector and the input training set should have the same number of columns "
                        "(attributes).\n");
            return false;
        }
        m_trainingDigits = nullptr;
        if (m_rounding) {
            m_trainingDigits = GetInputDatatype<IIntMatrix>(kTrainingDigitsInput);
            const IMatrix<std::int32_t>& digits = MatrixView<std::int32_t>(m_trainingDigits);
            if (digits.GetRows() != m_rows || digits.GetCols() != training.GetCols()) {
                NotifyError("The input training set and its matrix of significant digits should have the same "
                            "dimensions.\n");
                return false;
            }
        }
        StartStandardizing(training.GetCols());
        m_trainingTime = m_training->GetCreationTime();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CStandardizeImpl::OnExecute()
{
    try {
        const TIME t = m_training->GetCreationTime();
        Standardize(MatrixView<double>(m_training), m_rows,
                    m_trainingDigits ? &MatrixView<std::int32_t>(m_trainingDigits) : nullptr, t != m_trainingTime);
        m_trainingTime = t;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CStandardizeImpl::OnDone()
{
    ReleasePins();
    m_training = nullptr;
    m_trainingDigits = nullptr;
}

}  // namespace Qev
