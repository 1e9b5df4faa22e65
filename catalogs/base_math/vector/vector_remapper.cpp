#include "catalogs/base_math/vector/vector_remapper.h"

#include <algorithm>
#include <cmath>

#include "sdk/block_limits.h"

namespace Qev {

using namespace math;

CVectorRemapper::CVectorRemapper(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CVectorRemapper::InitSignature()
{
    RegisterKernelInput(pin_info("InputVector").name("Input Vector").description("Input vector to be remapped"),
                        kDoubleMatrix);
    SetActivatingInput("InputVector", true);
    RegisterKernelOutput(pin_info("OutputVector").name("Output vector").description("Remapped output vector"),
                         kDoubleMatrix);
    pin_info items("NumberOfItems");
    items.name("Number of items").description("Number of items in the output vector").run_time(false);
    items.int_domain(true).lower_bound(1, true);
    items.bounds(BOUNDED_MEMORY, limits::kMaxWindowLength);
    m_itemsParameter = RegisterIntParameter(items, kDefaultItems);
    m_lowParameter =
        RegisterDoubleParameter(pin_info("LowBound").name("Low bound").description("Lower bound of the output vector"),
                                kDefaultLow);
    m_highParameter = RegisterDoubleParameter(
        pin_info("HighBound").name("High bound").description("Higher bound of the output vector"), kDefaultHigh);
    m_showWarnings = RegisterBoolParameter(
        pin_info("ShowWarnings").name("Show warnings").description("If set warnings are shown in the Qevra message bar "),
        false);
    m_items = kDefaultItems;
    m_low = kDefaultLow;
    m_high = kDefaultHigh;
}

void CVectorRemapper::TakeParameters()
{
    m_itemsParameter = GetParameterDatatype<IInt>("NumberOfItems");
    m_lowParameter = GetParameterDatatype<IDouble>("LowBound");
    m_highParameter = GetParameterDatatype<IDouble>("HighBound");
    m_showWarnings = GetParameterDatatype<IBool>("ShowWarnings");
    m_items = m_itemsParameter->GetValue();
    m_low = m_lowParameter->GetValue();
    m_high = m_highParameter->GetValue();
}

// A stored signature without one of the pins or parameters throws here: the
// block base declares it afresh with the stored values and says so.
void CVectorRemapper::CheckSignature()
{
    GetInputSignature("InputVector");
    GetOutputSignature("OutputVector");
    TakeParameters();
    SetActivatingInput("InputVector", true);
}

void CVectorRemapper::DoneSignature()
{
    m_itemsParameter = nullptr;
    m_lowParameter = nullptr;
    m_highParameter = nullptr;
}

bool CVectorRemapper::OnChangingParameter(const std::string& id, IDatatype* value)
{
    try {
        if ((id == "LowBound" || id == "HighBound") && !std::isfinite(interface_cast<IDouble>(value)->GetValue())) {
            NotifyError("The bound %g is not a finite number. The old values will be kept.\n",
                        interface_cast<IDouble>(value)->GetValue());
            return false;
        }
        if (id == "LowBound" && !(interface_cast<IDouble>(value)->GetValue() < m_highParameter->GetValue())) {
            NotifyError("%s", "The lower bound is greater than the upper bound. The old values will be kept.\n");
            return false;
        }
        if (id == "HighBound" && !(interface_cast<IDouble>(value)->GetValue() > m_lowParameter->GetValue())) {
            NotifyError("%s", "The upper bound is lower than the lower bound. The old values will be kept.\n");
            return false;
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CVectorRemapper::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "NumberOfItems")
            m_items = m_itemsParameter->GetValue();
        else if (id == "LowBound")
            m_low = m_lowParameter->GetValue();
        else if (id == "HighBound")
            m_high = m_highParameter->GetValue();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CVectorRemapper::OnInit()
{
    try {
        m_inputDatatype = GetInputDatatype<IDoubleMatrix>("InputVector");
        const Shape input = ShapeOf(MatrixView<double>(m_inputDatatype));
        m_inputRows = input.rows;
        if (input.columns != 2) {
            NotifyError("%s", "CVectorRemapper::Init -- A Nx2 matrix should be provided as input.\n");
            return false;
        }
        TakeParameters();
        // A patch file may hold bounds that no set takes.
        if (!std::isfinite(m_low) || !std::isfinite(m_high)) {
            NotifyError("CVectorRemapper::Init -- The bounds %g and %g are not both finite numbers.\n", m_low, m_high);
            return false;
        }
        counted<IMatrixInitInfo> size = NewInitInfo<IMatrixInitInfo>(kKernel, kDoubleMatrix);
        size->rows = m_items;
        size->columns = 2;
        m_outputDatatype = GetOutputDatatype<IDoubleMatrix>("OutputVector");
        m_outputDatatype->Init(size.get());
        IMatrix<double>& output = MatrixView<double>(m_outputDatatype);
        std::fill_n(output.GetData(), ShapeOf(output).Count(), 0.0);
        m_counts.assign(static_cast<std::size_t>(m_items), 0);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

std::int32_t CVectorRemapper::RowOf(double x, double low, double step, std::int32_t items)
{
    if (items == 1)
        return 0;
    double whole = 0;
    const double fraction = std::modf((x - low) / step, &whole);
    const double row = whole + (fraction > 0.5 ? 1 : 0);
    if (std::isnan(row))
        return 0;
    return static_cast<std::int32_t>(std::clamp(row, 0.0, static_cast<double>(items - 1)));
}

bool CVectorRemapper::OnExecute()
{
    try {
        IMatrix<double>& output = MatrixView<double>(m_outputDatatype);
        const IMatrix<double>& input = MatrixView<double>(m_inputDatatype);
        std::fill_n(output.GetData(), ShapeOf(output).Count(), 0.0);
        std::fill(m_counts.begin(), m_counts.end(), 0);
        const double step = m_items > 1 ? (m_high - m_low) / (m_items - 1) : m_high - m_low;
        if (step == 0.0)
            return true;
        if (input.GetCols() != 2) {
            NotifyWarning("CVectorRemapper::Execute -- The input is %dx%d, no longer a Nx2 matrix.\n", input.GetRows(),
                          input.GetCols());
            return true;
        }
        const std::int32_t rows = std::min(m_inputRows, input.GetRows());
        const bool warn = m_showWarnings->GetValue();
        for (std::int32_t i = 0; i < rows; ++i) {
            const double x = input.GetValue(i, 0);
            const double y = input.GetValue(i, 1);
            if (m_low <= x && x <= m_high) {
                const std::int32_t k = RowOf(x, m_low, step, m_items);
                output.SetValue(k, 1, output.GetValue(k, 1) + y);
                ++m_counts[static_cast<std::size_t>(k)];
            } else if (warn) {
                NotifyWarning("CVectorRemapper::Execute -- Skipped out of range item: x = %g, y = %g.\n", x, y);
            }
        }
        for (std::int32_t j = 0; j < m_items; ++j) {
            output.SetValue(j, 0, m_items > 1 ? j * step + m_low : m_low);
            if (const std::int32_t count = m_counts[static_cast<std::size_t>(j)]; count > 1)
                output.SetValue(j, 1, output.GetValue(j, 1) / count);
        }
        Stamp(m_outputDatatype);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CVectorRemapper::OnDone()
{
    m_inputDatatype = nullptr;
    m_outputDatatype = nullptr;
    m_counts.clear();
    m_counts.shrink_to_fit();
}

}  // namespace Qev
