#include "catalogs/base/note_fraction_difference.h"

#include <cmath>
#include <string>

#include "catalogs/base/base_messages.h"
#include "qev/IInitInfos.h"

namespace Qev {

using namespace base;

double base::NoteFractionDifference(double frequency, double reference)
{
    if (!(frequency > 0))
        return 0.5;
    const double x = std::log2(frequency / reference);
    const double n = std::trunc(x);
    const double m = std::abs(x - n) >= 0.5 ? (x >= 0 ? n + 1 : n - 1) : n;
    return std::abs(x - m);
}

CNFDiff::CNFDiff(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"Frequencies"}); }

void CNFDiff::InitSignature()
{
    RegisterKernelInput(pin_info("Frequencies").name(IDS_NFDIFF_INPUT).description(IDS_NFDIFF_INPUT_DESCRIPTION),
                        "double-matrix");
    RegisterKernelOutput(pin_info("NFDiffs").name(IDS_NFDIFF_OUTPUT).description(IDS_NFDIFF_OUTPUT_DESCRIPTION),
                         "double-matrix");
    pin_info reference("RefFreq");
    reference.name(IDS_NFDIFF_REFERENCE)
        .description(IDS_NFDIFF_REFERENCE_DESCRIPTION)
        .double_domain(true)
        .lower_bound(0, false);
    m_referenceParameter = RegisterDoubleParameter(reference, kDefaultReference);
    m_reference = kDefaultReference;
}

void CNFDiff::CheckSignature()
{
    Checked([&] {
        GetInputSignature("Frequencies");
        GetOutputSignature("NFDiffs");
        m_referenceParameter = GetParameterDatatype<IDouble>("RefFreq");
        m_reference = m_referenceParameter->GetValue();
    });
}

void CNFDiff::DoneSignature() { m_referenceParameter = nullptr; }

void CNFDiff::OnChangedParameter(const std::string& id)
{
    if (id == "RefFreq" && m_referenceParameter)
        m_reference = m_referenceParameter->GetValue();
}

bool CNFDiff::Shape(const char* hook)
{
    const std::int32_t rows = m_input->GetRows();
    const std::int32_t cols = m_input->GetCols();
    if (rows > 1 && cols > 1) {
        NotifyError("CNFDiff::%s -- A matrix instead of a vector has been provided as input. Please provide a 1xN or "
                    "Nx1 vector.\n",
                    hook);
        return false;
    }
    if (rows == m_rows && cols == m_cols)
        return true;
    counted<IMatrixInitInfo> shape = NewInitInfo<IMatrixInitInfo>("kernel", "double-matrix");
    shape->rows = rows;
    shape->columns = cols;
    dynamic_cast<IDatatype&>(*m_output).Init(shape.get());
    m_rows = rows;
    m_cols = cols;
    return true;
}

bool CNFDiff::OnInit()
{
    return Guarded(
        [&] {
            m_input = &dynamic_cast<IMatrix<double>&>(*GetInputDatatype<IDoubleMatrix>("Frequencies"));
            m_output = &dynamic_cast<IMatrix<double>&>(*GetOutputDatatype<IDoubleMatrix>("NFDiffs"));
            m_rows = m_cols = -1;
            m_reference = m_referenceParameter->GetValue();
            return Shape("Init");
        },
        false);
}

bool CNFDiff::OnExecute()
{
    return Guarded(
        [&] {
            if (!m_input || !m_output)
                throw CLogicExceptionImpl();
            if (!Shape("Execute"))
                return true;
            const double* in = m_input->GetData();
            double* out = m_output->GetData();
            const std::int32_t count = m_rows * m_cols;
            for (std::int32_t i = 0; i < count; ++i)
                out[i] = NoteFractionDifference(in[i], m_reference);
            Stamp(&dynamic_cast<IDatatype&>(*m_output));
            return true;
        },
        true);
}

void CNFDiff::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
