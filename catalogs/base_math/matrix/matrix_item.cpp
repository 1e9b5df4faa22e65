#include "catalogs/base_math/matrix/matrix_item.h"

namespace Qev {

using namespace math;

namespace {

constexpr const char* kInput = "InputMatrix";

Element ElementOf(std::int32_t type) { return type == kItemDouble ? Element::Double : Element::Int; }

bool Inside(Shape shape, std::int32_t row, std::int32_t column)
{
    return row >= 0 && column >= 0 && row < shape.rows && column < shape.columns;
}

// Whether a new row or column index lies inside the size taken at Init.
bool IndexFits(const std::string& id, IDatatype* value, Shape shape)
{
    const auto* index = dynamic_cast<IInt*>(value);
    if (!index)
        return true;
    if (id == "RowNumber")
        return index->GetValue() < shape.rows;
    if (id == "ColNumber")
        return index->GetValue() < shape.columns;
    return true;
}

}  // namespace

// ---- GetItem ------------------------------------------------------------------------------

CGetItem::CGetItem(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}, true); }

void CGetItem::DeclarePins(std::int32_t type)
{
    const bool ints = type != kItemDouble;
    RegisterKernelInput(pin_info(kInput).name("Input GetItem").description("Input GetItem").required(true).read_write(
                            false),
                        ints ? kIntMatrix : kDoubleMatrix);
    SetActivatingInput(kInput, true);
    RegisterKernelOutput(pin_info("OutputItem").name("Output GetItem").description("Output GetItem"),
                         ints ? "int" : "double");
}

void CGetItem::InitSignature()
{
    DeclarePins(kItemDouble);
    const auto index = [this](const char* id, const char* name, const char* description) {
        pin_info info(id);
        info.name(name).description(description).design_time(true).run_time(true);
        info.int_domain(true).lower_bound(0, true);
        return RegisterIntParameter(info, 0);
    };
    m_rowParameter = index("RowNumber", "Row Index", "position in row number of the Item to extract");
    m_columnParameter = index("ColNumber", "Column Index", "position in column number of the Item to extract");
    pin_info type("Type");
    type.name("Domain").description("Domain").design_time(true).run_time(false).combo({"Double", "Int"}, true, true);
    m_typeParameter = RegisterIntParameter(type, kItemDouble);
}

void CGetItem::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature("OutputItem");
    m_rowParameter = GetParameterDatatype<IInt>("RowNumber");
    m_columnParameter = GetParameterDatatype<IInt>("ColNumber");
    m_typeParameter = GetParameterDatatype<IInt>("Type");
    SetActivatingInput(kInput, true);
}

bool CGetItem::OnChangingParameter(const std::string& id, IDatatype* value)
{
    return !IsRunning() || IndexFits(id, value, m_shape);
}

void CGetItem::OnChangedParameter(const std::string& id)
{
    try {
        if (IsRunning()) {
            m_row = m_rowParameter->GetValue();
            m_column = m_columnParameter->GetValue();
            RequestActivation();
            return;
        }
        const std::int32_t type = m_typeParameter->GetValue();
        if (type == kItemDouble || type == kItemInt) {
            DeclarePins(type);
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CGetItem::OnInit()
{
    try {
        const std::int32_t type = m_typeParameter->GetValue();
        if (type != kItemDouble && type != kItemInt) {
            NotifyError("\nYou can't have input types different form matrix\n");
            return false;
        }
        m_element = ElementOf(type);
        m_input = GetInputMatrix(kInput, m_element);
        m_output = m_element == Element::Int ? static_cast<IDatatype*>(GetOutputDatatype<IInt>("OutputItem"))
                                             : GetOutputDatatype<IDouble>("OutputItem");
        m_shape = WithElement(m_element, [this]<class T>() { return ShapeOf(MatrixView<T>(m_input)); });
        m_row = m_rowParameter->GetValue();
        m_column = m_columnParameter->GetValue();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CGetItem::OnExecute()
{
    return WithElement(m_element, [this]<class T>() {
        const IMatrix<T>& input = MatrixView<T>(m_input);
        // The input may have been re-initialised since Init, the indices set at design time.
        if (!Inside(ShapeOf(input), m_row, m_column)) {
            NotifyError("GetItem: the item (%d, %d) lies outside the %dx%d input matrix.\n", m_row, m_column,
                        input.GetRows(), input.GetCols());
            return false;
        }
        dynamic_cast<typename ElementTraits<T>::Scalar&>(*m_output).SetValue(input.GetValue(m_row, m_column));
        Stamp(m_output);
        return true;
    });
}

void CGetItem::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

// ---- SetItem ------------------------------------------------------------------------------

CSetItem::CSetItem(const OBJECT_CREATIONCTX* context) : CMatrixBlock(context) { ActivateOn({}, true); }

void CSetItem::DeclarePins(std::int32_t type)
{
    const char* matrix = type == kItemDouble ? kDoubleMatrix : kIntMatrix;
    RegisterKernelInput(pin_info(kInput)
                            .name("Input matrix")
                            .description("The input matrix whose items have to be set.")
                            .required(true)
                            .read_write(false),
                        matrix);
    SetActivatingInput(kInput, true);
    RegisterKernelOutput(
        pin_info("OutputMatrix").name("Output matrix").description("The output matrix whose values have been set."),
        matrix);
}

void CSetItem::InitSignature()
{
    DeclarePins(kItemDouble);
    const auto index = [this](const char* id, const char* name, const char* description) {
        return RegisterIntParameter(pin_info(id).name(name).description(description).design_time(true).run_time(true),
                                    0);
    };
    m_rowParameter = index("RowNumber", "Row idex", "position in row number of the Item to extract");
    m_columnParameter = index("ColNumber", "Column index", "position in column number of the Item to extract");
    pin_info type("Type");
    type.name("Type name into choice step into setitem")
        .description("Tyep description, choice step into SetItem")
        .design_time(true)
        .run_time(false)
        .combo({"Double", "Int"}, true, true);
    m_typeParameter = RegisterIntParameter(type, kItemDouble);
    RegisterDoubleParameter(
        pin_info("Value").name("Value name into SetItem").description("Value description into SetItem").design_time(
            true).run_time(true),
        0.0);
}

// A stored signature without one of the pins or parameters throws here: the
// block base declares it afresh with the stored values and says so.
void CSetItem::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature("OutputMatrix");
    m_rowParameter = GetParameterDatatype<IInt>("RowNumber");
    m_columnParameter = GetParameterDatatype<IInt>("ColNumber");
    m_typeParameter = GetParameterDatatype<IInt>("Type");
    if (m_typeParameter->GetValue() == kItemDouble)
        GetParameterDatatype<IDouble>("Value");
    else
        GetParameterDatatype<IInt>("Value");
    SetActivatingInput(kInput, true);
    
}

bool CSetItem::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (!IsRunning() || IndexFits(id, value, m_shape))
        return true;
    NotifyError("\n The index define is out of range of input matrix\n");
    return false;
}

void CSetItem::OnChangedParameter(const std::string& id)
{
    try {
        RequestActivation();
        if (id != "Type")
            return;
        const std::int32_t type = m_typeParameter->GetValue();
        DeclarePins(type);
        const pin_info value =
            pin_info("Value").name("Value name into SetItem").description("Value description into SetItem");
        RemoveParameter("Value");
        if (type == kItemDouble)
            RegisterDoubleParameter(value, 0.0);
        else
            RegisterIntParameter(value, 0);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CSetItem::OnInit()
{
    try {
        m_element = ElementOf(m_typeParameter->GetValue());
        m_input = GetInputMatrix(kInput, m_element);
        m_output = GetOutputMatrix("OutputMatrix", m_element);
        m_output->Init(m_input->GetInitInfo());
        m_shape = InitShapeOf(m_input);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CSetItem::OnExecute()
{
    try {
        const std::int32_t row = m_rowParameter->GetValue();
        const std::int32_t column = m_columnParameter->GetValue();
        return WithElement(m_element, [&]<class T>() {
            using Scalar = typename ElementTraits<T>::Scalar;
            const IMatrix<T>& input = MatrixView<T>(m_input);
            if (!Inside(ShapeOf(input), row, column)) {
                NotifyError("SetItem: the item (%d, %d) lies outside the %dx%d input matrix.\n", row, column,
                            input.GetRows(), input.GetCols());
                return false;
            }
            // The output is a copy: the input stays as its source gave it.
            m_output->CopyFrom(m_input);
            const T value = static_cast<T>(GetParameterDatatype<Scalar>("Value")->GetValue());
            MatrixView<T>(m_output).SetValue(row, column, value);
            Stamp(m_output);
            return true;
        });
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CSetItem::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
