#include "catalogs/synchronisation/correlations_matrix.h"

#include "catalogs/synchronisation/recurrence_rates.h"
#include "qev/IInitInfos.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace synchronisation;

namespace {

constexpr const char* kCount = "nInputs";
constexpr const char* kOutput = "pin#1";

std::string InputID(std::int32_t k) { return "pin#" + std::to_string(k); }

}  // namespace

CCorrelationsMatrixImpl::CCorrelationsMatrixImpl(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({"pin#1"});
}

void CCorrelationsMatrixImpl::InitSignature()
{
    pin_info count(kCount);
    count.name("nInputs").description("Number of Inputs");
    count.int_domain(true).lower_bound(2, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, kDefaultInputs);
    for (std::int32_t k = 1; k <= kDefaultInputs; ++k)
        RegisterKernelInput(pin_info(InputID(k)).name(InputID(k)).description(""), "double-matrix");
    RegisterKernelOutput(pin_info(kOutput).name(kOutput).description(""), "double-matrix");
}

void CCorrelationsMatrixImpl::CheckSignature()
{
    m_count = GetParameterDatatype<IInt>(kCount);
    for (std::int32_t k = 1; k <= m_count->GetValue(); ++k)
        GetInputSignature(InputID(k).c_str());
    GetOutputSignature(kOutput);
}

void CCorrelationsMatrixImpl::OnChangedParameter(const std::string& id)
{
    if (id != kCount)
        return;
    try {
        const std::int32_t n = m_count->GetValue();
        std::int32_t i = Signature().GetInputs()->GetCount();
        for (; i > n; --i) {
            const std::string input = InputID(i);
            if (i == 1)
                SetActivatingInput(input.c_str(), false);
            RemoveInput(input.c_str());
        }
        while (i < n) {
            ++i;
            RegisterKernelInput(pin_info(InputID(i)).name(InputID(i)).description(""), "double-matrix");
        }
        FireSignatureChanged();
        m_inputs.clear();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CCorrelationsMatrixImpl::OnInit()
{
    try {
        const std::int32_t n = m_count->GetValue();
        std::vector<IDoubleMatrix*> inputs;
        for (std::int32_t k = 1; k <= n; ++k)
            inputs.push_back(GetInputDatatype<IDoubleMatrix>(InputID(k).c_str()));
        counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
        shape->rows = n;
        shape->columns = n;
        m_output = GetOutputDatatype<IDoubleMatrix>(kOutput);
        m_output->Done();
        m_output->Init(shape.get());
        m_inputs = std::move(inputs);
        m_curves.assign(static_cast<std::size_t>(n), {});
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

bool CCorrelationsMatrixImpl::OnExecute()
{
    try {
        const auto n = static_cast<std::int32_t>(m_inputs.size());
        if (n == 0 || n != m_count->GetValue())
            return true;
        const std::int32_t m = interface_cast<IMatrix<double>>(m_inputs[0])->GetRows();
        for (std::int32_t k = 0; k < n; ++k) {
            const IMatrix<double>& input = *interface_cast<IMatrix<double>>(m_inputs[static_cast<std::size_t>(k)]);
            // A curve shorter than the first, or no column: nothing this time.
            if (input.GetRows() < m || input.GetCols() < 1)
                return true;
            std::vector<double>& curve = m_curves[static_cast<std::size_t>(k)];
            curve.resize(static_cast<std::size_t>(m));
            for (std::int32_t r = 0; r < m; ++r)
                curve[static_cast<std::size_t>(r)] = input.GetValue(r, 0);
        }
        IMatrix<double>& output = *interface_cast<IMatrix<double>>(m_output);
        for (std::int32_t i = 0; i < n; ++i) {
            output.SetValue(i, i, 1.0);
            for (std::int32_t j = i + 1; j < n; ++j) {
                const double c = CprIndex(m_curves[static_cast<std::size_t>(i)].data(),
                                          m_curves[static_cast<std::size_t>(j)].data(), m);
                const double clipped = c < 0 ? 0.0 : c;
                output.SetValue(i, j, clipped);
                output.SetValue(j, i, clipped);
            }
        }
        Stamp(m_output);
    } catch (const IException&) {
    }
    return true;
}

void CCorrelationsMatrixImpl::OnDone()
{
    m_output = nullptr;
    m_inputs.clear();
    m_curves.clear();
}

}  // namespace Qev
