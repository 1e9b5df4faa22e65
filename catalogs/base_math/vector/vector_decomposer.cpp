#include "catalogs/base_math/vector/vector_decomposer.h"
#include "sdk/block_limits.h"

#include <cstdio>
#include <type_traits>

namespace Qev {

using namespace math;

CVectorDecomposer::CVectorDecomposer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

std::string CVectorDecomposer::OutputID(std::int32_t index)
{
    char id[32];
    std::snprintf(id, sizeof id, "%s%03d", "output_scalar", index);
    return id;
}

void CVectorDecomposer::DeclareInput(Element element)
{
    RegisterKernelInput(pin_info("input_vector")
                            .name("input_vector")
                            .description("Input vector to be decomposed.")
                            .required_for_initialization(true)
                            .required_for_execution(true)
                            .read_write(true),
                        MatrixClassID(element));
    SetActivatingInput("input_vector", true);
}

void CVectorDecomposer::AddScalarOutput(Element element, std::int32_t index)
{
    RegisterKernelOutput(pin_info(OutputID(index)).name("output_scalar_").description("N-th Scalar output."),
                         element == Element::Int ? "int" : "double");
}

Element CVectorDecomposer::ElementOfType() const
{
    return GetParameterDatatype<IInt>("type")->GetValue() == 0 ? Element::Int : Element::Double;
}

void CVectorDecomposer::InitSignature()
{
    DeclareInput(Element::Int);
    pin_info type("type");
    type.name("Output type")
        .description("Defines the type of the output matrix (integer or double):\ninteger: the output matrix will be of "
                     "integer values.\ndouble : the output matrix will be of double  values.")
        .run_time(false)
        .combo({"Integer", "Double"}, true, true);
    m_type = RegisterIntParameter(type, 0);
    pin_info number("number_of_output_scalars");
    number.name("number_of_output_scalars").description("Number of scalar outputs.").design_time(true).run_time(false);
    number.int_domain(true).lower_bound(kMinimumOutputs, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_number = RegisterIntParameter(number, kMinimumOutputs);
    m_count = kMinimumOutputs;
    for (std::int32_t i = 0; i < m_count; ++i)
        AddScalarOutput(Element::Int, i);
}

void CVectorDecomposer::CheckSignature()
{
    GetInputSignature("input_vector");
    m_type = GetParameterDatatype<IInt>("type");
    m_number = GetParameterDatatype<IInt>("number_of_output_scalars");
    m_count = m_number->GetValue();
    for (std::int32_t i = 0; i < m_count; ++i)
        GetOutputSignature(OutputID(i).c_str());
    SetActivatingInput("input_vector", true);
}

// The parameters are looked up afresh at each change, so that a change after
// a run (after Done) works as one before it.
void CVectorDecomposer::OnChangedParameter(const std::string& id)
{
    try {
        const Element element = ElementOfType();
        if (id == "type") {
            Signature().GetInputs()->Clear();
            DeclareInput(element);
            Signature().GetOutputs()->Clear();
            for (std::int32_t i = 0; i < m_count; ++i)
                AddScalarOutput(element, i);
            FireSignatureChanged();
        } else if (id == "number_of_output_scalars") {
            const std::int32_t wanted = GetParameterDatatype<IInt>("number_of_output_scalars")->GetValue();
            if (wanted < m_count) {
                for (std::int32_t i = wanted; i < m_count; ++i)
                    Signature().RemoveOutput(OutputID(i).c_str());
            } else if (wanted > m_count) {
                for (std::int32_t i = m_count; i < wanted; ++i)
                    AddScalarOutput(element, i);
            }
            if (wanted != m_count) {
                m_count = wanted;
                FireSignatureChanged();
            }
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CVectorDecomposer::OnInit()
{
    try {
        m_type = GetParameterDatatype<IInt>("type");
        m_element = m_type->GetValue() == 1 ? Element::Double : Element::Int;
        m_input = GetInputDatatype<IDatatype>("input_vector");
        m_shape = WithElement(m_element, [&]<class T>() { return ShapeOf(MatrixView<T>(m_input)); });
        m_number = GetParameterDatatype<IInt>("number_of_output_scalars");
        m_count = m_number->GetValue();
        const auto [rows, columns] = m_shape;
        if (rows != 1 && columns != 1) {
            NotifyWarning("Vector::Decomposer::Init -> The input matrix (%dX%d) is not a 1-Dimension vector.\n", rows,
                          columns);
            return false;
        }
        if (rows != 1 && rows != m_count) {
            NotifyWarning("VectorDecomposer::Init -> The number of rows of the input matrix (%d) is different from "
                          "the number of output pins (%d).\n",
                          rows, m_count);
            return false;
        }
        if (columns != 1 && columns != m_count) {
            NotifyWarning("VectorDecomposer::Init -> The number of columns of the input matrix (%d) is different from "
                          "the number of output pins (%d).\n",
                          columns, m_count);
            return false;
        }
        m_intOutputs.clear();
        m_doubleOutputs.clear();
        for (std::int32_t i = 0; i < m_count; ++i) {
            if (m_element == Element::Double)
                m_doubleOutputs.push_back(GetOutputDatatype<IDouble>(OutputID(i).c_str()));
            else
                m_intOutputs.push_back(GetOutputDatatype<IInt>(OutputID(i).c_str()));
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

template <class T>
void CVectorDecomposer::Decompose()
{
    const IMatrix<T>& input = MatrixView<T>(m_input);
    if (!(ShapeOf(input) == m_shape)) {
        NotifyWarning("VectorDecomposer::Execute -> The input matrix is %dx%d, no longer %dx%d as at Init.\n",
                      input.GetRows(), input.GetCols(), m_shape.rows, m_shape.columns);
        return;
    }
    const auto& outputs = [this]() -> auto& {
        if constexpr (std::is_same_v<T, int>)
            return m_intOutputs;
        else
            return m_doubleOutputs;
    }();
    const std::int32_t count = m_shape.rows == 1 && m_shape.columns == 1 ? 1 : m_count;
    for (std::int32_t i = 0; i < count; ++i) {
        auto* output = outputs[static_cast<std::size_t>(i)];
        output->SetValue(m_shape.rows > 1 ? input.GetValue(i, 0) : input.GetValue(0, i));
        Stamp(output);
    }
}

bool CVectorDecomposer::OnExecute()
{
    try {
        WithElement(m_element, [&]<class T>() { Decompose<T>(); });
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CVectorDecomposer::OnDone()
{
    m_input = nullptr;
    m_shape = {};
    m_intOutputs.clear();
    m_doubleOutputs.clear();
}

}  // namespace Qev
