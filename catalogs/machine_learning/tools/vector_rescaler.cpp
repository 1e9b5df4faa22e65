#include "catalogs/machine_learning/tools/vector_rescaler.h"

#include "catalogs/machine_learning/ml_messages.h"

namespace Qev {

namespace {

using namespace ml;
namespace defaults = vector_rescaler_defaults;

constexpr const char* kInput = "InputVector";
constexpr const char* kRanges = "InputRanges";
constexpr const char* kOutput = "OutputVector";
constexpr const char* kLowBoundID = "OutputLowBound";
constexpr const char* kHighBoundID = "OutputHighBound";

}  // namespace

CVectorRescaler::CVectorRescaler(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context)
{
    ActivateOn({});
}

void CVectorRescaler::InitSignature()
{
    RegisterInput(kInput, IDS_RESCALER_INPUT, IDS_RESCALER_INPUT_DESCRIPTION, kKernel, kDoubleMatrix, true);
    RegisterInput(kRanges, IDS_RESCALER_RANGES, IDS_RESCALER_RANGES_DESCRIPTION, kKernel, kDoubleMatrix, true);
    RegisterOutput(kOutput, IDS_RESCALER_OUTPUT, IDS_RESCALER_OUTPUT_DESCRIPTION, kKernel, kDoubleMatrix);
    RegisterParameter(kLowBoundID, IDS_RESCALER_LOWER_BOUND, IDS_RESCALER_LOWER_BOUND_DESCRIPTION, kKernel, "double");
    RegisterParameter(kHighBoundID, IDS_RESCALER_UPPER_BOUND, IDS_RESCALER_UPPER_BOUND_DESCRIPTION, kKernel,
                      "double");
    m_lowBound = GetParameterDatatype<IDouble>(kLowBoundID);
    m_highBound = GetParameterDatatype<IDouble>(kHighBoundID);
    m_lowBound->SetValue(defaults::kLowBound);
    m_highBound->SetValue(defaults::kHighBound);
    SetActivatingInput(kInput, true);
}

// A stored signature that lacks a pin is declared afresh by the block base.
void CVectorRescaler::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_lowBound = GetParameterDatatype<IDouble>(kLowBoundID);
    m_highBound = GetParameterDatatype<IDouble>(kHighBoundID);
    SetActivatingInput(kInput, true);
}

void CVectorRescaler::DoneSignature()
{
    m_lowBound = nullptr;
    m_highBound = nullptr;
}

bool CVectorRescaler::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        const double proposed = interface_cast<IDouble>(value)->GetValue();
        if (id == kLowBoundID && proposed >= m_highBound->GetValue()) {
            NotifyError("CVectorRescaler::OnChangingParameter -- The lower bound is greater than the upper bound. The "
                        "old values will be kept.\n");
            return false;
        }
        if (id == kHighBoundID && proposed <= m_lowBound->GetValue()) {
            NotifyError("CVectorRescaler::OnChangingParameter -- The upper bound is lower than the lower bound. The "
                        "old values will be kept.\n");
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CVectorRescaler::OnInit()
{
    try {
        m_input = GetInputDatatype<IDoubleMatrix>(kInput);
        const IMatrix<double>& input = MatrixView<double>(m_input);
        const std::int32_t a = input.GetRows();
        const std::int32_t b = input.GetCols();
        if (a != 1 && b != 1) {
            NotifyError("CVectorRescaler::Init -- A vector should be provided as input, not a mtrix.\n");
            return false;
        }
        m_n = a * b;
        m_ranges = GetInputDatatype<IDoubleMatrix>(kRanges);
        const IMatrix<double>& ranges = MatrixView<double>(m_ranges);
        if (ranges.GetRows() != m_n || ranges.GetCols() != 2) {
            NotifyError("CVectorRescaler::Init -- Ranges should be provided as a (%dx2) matrix.\n", m_n);
            return false;
        }
        m_output = GetOutputDatatype<IDoubleMatrix>(kOutput);
        InitMatrix(m_output, kDoubleMatrix, a, b);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

bool CVectorRescaler::OnExecute()
{
    try {
        const double low = m_lowBound->GetValue();
        const double high = m_highBound->GetValue();
        const IMatrix<double>& input = MatrixView<double>(m_input);
        const IMatrix<double>& ranges = MatrixView<double>(m_ranges);
        IMatrix<double>& output = MatrixView<double>(m_output);
        // The shapes of Init: inputs re-initialised upstream since are not
        // read or written past their ends.
        const auto elements = [](const IMatrix<double>& m) { return std::int64_t{m.GetRows()} * m.GetCols(); };
        if (elements(input) != m_n || elements(output) != m_n || ranges.GetRows() != m_n || ranges.GetCols() != 2) {
            NotifyError("CVectorRescaler::Execute -- The input vector or its ranges changed size since Init.\n");
            return true;
        }
        const double* x = input.GetData();
        double* y = output.GetData();
        for (std::int32_t i = 0; i < m_n; ++i) {
            const double lo = ranges.GetValue(i, 0);
            const double hi = ranges.GetValue(i, 1);
            y[i] = (high - low) / (hi - lo) * (x[i] - hi) + high;
        }
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CVectorRescaler::OnDone()
{
    m_input = nullptr;
    m_ranges = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
