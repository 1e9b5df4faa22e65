#include "catalogs/machine_learning/tools/probabilistic_classifier.h"

#include <algorithm>
#include <cmath>

namespace Qev {

namespace {

using namespace ml;
namespace defaults = probabilistic_classifier_defaults;

constexpr const char* kInput = "classifierinput";
constexpr const char* kRowsID = "raritynumberinputid";
constexpr const char* kMatrixID = "classifiermatrixparameter";
constexpr const char* kMatrixDescription =
    "A matrix containg the parameters of the distributions, every line is:\n(type,flipped,center,stdev/steepness)\n"
    "type: can be 0 (gaussian) or 1 (sigmoid)\nflipped: can be 0 (classical) or 1 (vertically flipped)\ncenter: the "
    "mean value (for the gaussian) or the horizontal offset (for the sigmoid)\nstdev/steepness: standard deviation of "
    "the gaussian or steepness of the sigmoid";

}  // namespace

std::string ml::RarityOutputID(std::int32_t k)
{
    return "rarityoutput_" + std::string(static_cast<std::size_t>(k + 1), 'i');
}

CProbabilisticClassifier::CProbabilisticClassifier(const OBJECT_CREATIONCTX* context)
    : CMachineLearningBlock(context)
{
    ActivateOn({});
}

void CProbabilisticClassifier::DeclareOutputs()
{
    m_outputIDs.resize(static_cast<std::size_t>(m_rows));
    for (std::int32_t k = 0; k < m_rows; ++k) {
        m_outputIDs[static_cast<std::size_t>(k)] = RarityOutputID(k);
        RegisterKernelOutput(pin_info(m_outputIDs[static_cast<std::size_t>(k)])
                                 .name("Output data")
                                 .description("Output data")
                                 .required(true),
                             "double");
    }
}

void CProbabilisticClassifier::InitSignature()
{
    RegisterKernelInput(
        pin_info(kInput).name("Input data").description("This is the input value to be classified."), "double");
    SetActivatingInput(kInput, true);
    m_rows = defaults::kRows;
    DeclareOutputs();
    pin_info rows(kRowsID);
    rows.name("Number of input/output")
        .description("Number of input on which computing rarity. The same value is used to determine the number of "
                     "output.")
        .run_time(false);
    rows.int_domain(true).lower_bound(1, true).upper_bound(defaults::kMaxRows, true);
    RegisterIntParameter(rows, defaults::kRows);
    counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>(kKernel, kDoubleMatrix);
    size->rows = defaults::kRows;
    size->columns = defaults::kColumns;
    RegisterParameter(pin_info(kMatrixID)
                          .name("Parameters matrix")
                          .description(kMatrixDescription)
                          .type_catalog_id(kKernel)
                          .type_class_id(kDoubleMatrix)
                          .init_info(size.get())
                          .design_time_init_info(false)
                          .run_time(true));
    m_matrix = GetParameterDatatype<IDoubleMatrix>(kMatrixID);
}

void CProbabilisticClassifier::CheckSignature()
{
    m_rows = GetParameterDatatype<IInt>(kRowsID)->GetValue();
    m_outputIDs.resize(static_cast<std::size_t>(std::max(m_rows, 0)));
    for (std::int32_t k = 0; k < m_rows; ++k)
        m_outputIDs[static_cast<std::size_t>(k)] = RarityOutputID(k);
    m_matrix = GetParameterDatatype<IDoubleMatrix>(kMatrixID);
    GetInputSignature(kInput);
    for (const std::string& id : m_outputIDs)
        GetOutputSignature(id.c_str());
    SetActivatingInput(kInput, true);
}

void CProbabilisticClassifier::BindPins()
{
    m_input = GetInputDatatype<IDouble>(kInput);
    m_outputs.clear();
    for (const std::string& id : m_outputIDs)
        m_outputs.push_back(GetOutputDatatype<IDouble>(id.c_str()));
}

bool CProbabilisticClassifier::OnInit()
{
    try {
        BindPins();
        m_reportedType = false;
        return true;
    } catch (const IException& e) {
        // The block does not run with a pin it could not bind.
        NotifyError("%s", e.GetDescription());
        m_input = nullptr;
        m_outputs.clear();
        return false;
    }
}

bool CProbabilisticClassifier::OnExecute()
{
    try {
        const double x = m_input->GetValue();
        const IMatrix<double>& m = MatrixView<double>(m_matrix);
        // A matrix set with fewer rows or columns is not read past its end.
        if (m.GetRows() < static_cast<std::int32_t>(m_outputs.size()) || m.GetCols() < defaults::kColumns) {
            NotifyError("ProbabilisticClassifier: the parameters matrix is %d x %d instead of %d x %d: no output is "
                        "computed.\n",
                        m.GetRows(), m.GetCols(), static_cast<int>(m_outputs.size()), defaults::kColumns);
            return true;
        }
        for (std::size_t r = 0; r < m_outputs.size(); ++r) {
            const auto row = static_cast<std::int32_t>(r);
            const double type = m.GetValue(row, defaults::kType);
            const double c = m.GetValue(row, defaults::kCenter);
            const double s = m.GetValue(row, defaults::kSpread);
            double v = 0.0;
            if (type == defaults::kGaussian) {
                v = std::exp(-((x - c) * (x - c) / (2 * s * s)));
            } else if (type == defaults::kSigmoid) {
                v = 1.0 / (std::exp(-((x - c) * s)) + 1.0);
            } else if (!m_reportedType) {
                NotifyWarning("ProbabilisticClassifier: row %d has the type %g, neither 0 (gaussian) nor 1 (sigmoid): "
                              "its output is 0 before flipping.\n",
                              row, type);
                m_reportedType = true;
            }
            if (m.GetValue(row, defaults::kFlipped) == 1.0)
                v = 1.0 - v;
            m_outputs[r]->SetValue(v);
            Stamp(m_outputs[r]);
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CProbabilisticClassifier::OnChangedParameter(const std::string& id)
{
    if (id != kRowsID)
        return;
    try {
        auto* outputs = Signature().GetOutputs();
        for (const std::string& output : m_outputIDs)
            if (outputs->Contains(output.c_str()))
                Signature().RemoveOutput(output.c_str());
        m_rows = GetParameterDatatype<IInt>(kRowsID)->GetValue();
        DeclareOutputs();
        ResizeMatrixKeeping(m_matrix, kDoubleMatrix, m_rows, defaults::kColumns);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

void CProbabilisticClassifier::OnDone()
{
    m_input = nullptr;
    m_outputs.clear();
}

}  // namespace Qev
