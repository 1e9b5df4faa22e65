#include "catalogs/base_math/vector/vector_search.h"

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

namespace math {

CVectorSearch::CVectorSearch(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}, true); }

bool CVectorSearch::BindInput()
{
    m_inputDatatype = GetInputDatatype<IDoubleMatrix>("InputMatrix");
    m_input = &MatrixView<double>(m_inputDatatype);
    const Shape shape = ShapeOf(*m_input);
    if (shape.rows != 1 && shape.columns != 1) {
        NotifyError("%s", "\nYou can't have input types different form vector\n");
        return false;
    }
    m_columnVector = shape.rows != 1;
    return true;
}

std::int32_t CVectorSearch::Length() const { return m_columnVector ? m_input->GetRows() : m_input->GetCols(); }

double CVectorSearch::Item(std::int32_t k) const { return m_columnVector ? m_input->GetValue(k, 0) : m_input->GetValue(0, k); }

void CVectorSearch::OnDone()
{
    m_inputDatatype = nullptr;
    m_input = nullptr;
}

}  // namespace math

// ---- IndexCompareInVector -----------------------------------------------------------

void CIndexCompareInVector::InitSignature()
{
    RegisterKernelInput(pin_info("InputMatrix").name("Input").description("Input"), math::kDoubleMatrix);
    SetActivatingInput("InputMatrix", true);
    RegisterKernelOutput(pin_info("OutputIndex").name("Output").description("Output"), "int");
    pin_info type("Type");
    type.name("Type").description("Type").combo({"Max"}, true, true);
    m_type = RegisterIntParameter(type, 0);
    m_compare = RegisterDoubleParameter(
        pin_info("CompareValue").name("Row Index").description("position in row number of the Item to extract"), 0.0);
}

void CIndexCompareInVector::CheckSignature()
{
    GetInputSignature("InputMatrix");
    GetOutputSignature("OutputIndex");
    m_type = GetParameterDatatype<IInt>("Type");
    m_compare = GetParameterDatatype<IDouble>("CompareValue");
    SetActivatingInput("InputMatrix", true);
}

bool CIndexCompareInVector::OnInit()
{
    try {
        if (!BindInput())
            return false;
        m_output = GetOutputDatatype<IInt>("OutputIndex");
        m_type = GetParameterDatatype<IInt>("Type");
        m_compare = GetParameterDatatype<IDouble>("CompareValue");
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CIndexCompareInVector::OnExecute()
{
    try {
        m_compareValue = m_compare->GetValue();
        std::int32_t index = -1;
        if (m_type->GetValue() == 0)
            for (std::int32_t k = 0; k < Length(); ++k)
                if (Item(k) > m_compareValue) {
                    index = k;
                    break;
                }
        m_output->SetValue(index);
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CIndexCompareInVector::OnDone()
{
    CVectorSearch::OnDone();
    m_output = nullptr;
}

// ---- MaxInVector --------------------------------------------------------------------------

void CMaxInVector::InitSignature()
{
    RegisterKernelInput(pin_info("InputMatrix").name("input GetItem").description("Input GetItem"),
                        math::kDoubleMatrix);
    SetActivatingInput("InputMatrix", true);
    RegisterKernelOutput(pin_info("OutputIndex").name("Output GetItem").description("Outpu GetItem"), "double");
    RegisterKernelOutput(pin_info("OutputMax").name("Outpu GetiItem").description("Outpu GetItem"), "int");
    m_start = RegisterIntParameter(
        pin_info("ParamIndex").name("Row Index").description("position in row number of the Item to extract"), 0);
}

void CMaxInVector::CheckSignature()
{
    GetInputSignature("InputMatrix");
    GetOutputSignature("OutputIndex");
    GetOutputSignature("OutputMax");
    m_start = GetParameterDatatype<IInt>("ParamIndex");
    SetActivatingInput("InputMatrix", true);
}

bool CMaxInVector::OnInit()
{
    try {
        if (!BindInput())
            return false;
        m_maximum = GetOutputDatatype<IDouble>("OutputIndex");
        m_position = GetOutputDatatype<IInt>("OutputMax");
        m_start = GetParameterDatatype<IInt>("ParamIndex");
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CMaxInVector::OnExecute()
{
    try {
        const std::int32_t start = std::max(m_start->GetValue(), 0);
        if (start >= Length()) {
            NotifyWarning("MaxInVector: the start position %d lies beyond the %d items of the input vector.\n", start,
                          Length());
            return false;
        }
        double best = Item(start);
        std::int32_t position = start;
        for (std::int32_t k = start + 1; k < Length(); ++k)
            if (Item(k) > best) {
                best = Item(k);
                position = k;
            }
        m_maximum->SetValue(best);
        Stamp(m_maximum);
        m_position->SetValue(position);
        Stamp(m_position);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CMaxInVector::OnDone()
{
    CVectorSearch::OnDone();
    m_maximum = nullptr;
    m_position = nullptr;
}

}  // namespace Qev
