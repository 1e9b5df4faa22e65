#pragma once
// The base of the blocks that apply one operation between the input datatype
// and a scalar parameter, in place (the output is the input's object): the
// operation is the datatype's own, chosen by "op_type".
//
// Pins:
//   parameter "op_type"      (kernel, int)      index of the operation; default 0
//   parameter "scalar_value" (kernel, <scalar>) the scalar; default 0
//   input     "input"        (kernel, generic)  requires the class's operator interface
//   output    "output"       (kernel, generic)  in place of "input"
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "kernel/blocks/kernel_block.h"
#include "kernel/blocks/operation_support.h"

namespace Qev {

// What differs between the scalar operation blocks.
template <class Scalar, class Operator>
struct scalar_op_class {
    using operation = void (Operator::*)(Scalar);
    const char* scalarClassID;
    const char* requiredInterfaceID;
    const char* operationDescription;
    std::uint32_t classBitmap;  // shown for an operation outside the combo
    std::span<const operation_item> items;
    std::span<const operation> operations;
};

template <class Scalar, class Operator, class ScalarDatatype, const scalar_op_class<Scalar, Operator>& Kind>
class CScalarOpImpl : public CKernelBlock {
public:
    CScalarOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CKernelBlock(context, kernel)
    {
        ActivateOnInputs({kInputID});
    }

protected:
    static constexpr const char* kOperationID = "op_type";
    static constexpr const char* kScalarID = "scalar_value";
    static constexpr const char* kInputID = "input";
    static constexpr const char* kOutputID = "output";

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_operation.reset();
        m_scalar.reset();
    }
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override
    {
        return ReportingErrors([this] {
            IDatatype* input = GetInputSignature(kInputID)->GetDatatype();
            m_operator = interface_cast<Operator>(input);
            m_input.reset(input);
        });
    }
    bool OnExecute() override
    {
        const std::int32_t operation = m_operation->GetValue();
        if (IsOperation(operation, Count()))
            std::invoke(Kind.operations[static_cast<std::size_t>(operation)], m_operator, m_scalar->GetValue());
        Stamp(m_input.get());
        return true;
    }
    void OnDone() override
    {
        m_operator = nullptr;
        m_input.reset();
    }

private:
    static int Count() { return static_cast<int>(Kind.operations.size()); }

    counted<IInt> m_operation;
    counted<ScalarDatatype> m_scalar;
    IParameterPinSignature* m_operationParameter = nullptr;
    counted<IDatatype> m_input;
    Operator* m_operator = nullptr;
};

template <class Scalar, class Operator, class ScalarDatatype, const scalar_op_class<Scalar, Operator>& Kind>
void CScalarOpImpl<Scalar, Operator, ScalarDatatype, Kind>::InitSignature()
{
    m_operationParameter =
        RegisterParameter(OperationParameter(kOperationID, "Operation type", Kind.operationDescription, Kind.items));
    SetOperationDomain(m_operationParameter, Count());
    m_operation.reset(interface_cast<IInt>(m_operationParameter->GetDatatype()));
    m_operation->SetValue(0);
    IParameterPinSignature* scalar =
        RegisterParameter(pin_info(kScalarID)
                              .name("Scalar value")
                              .description("Specifies the scalar value involved in the operation.")
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id(Kind.scalarClassID)
                              .layout_flag(true));
    m_scalar.reset(interface_cast<ScalarDatatype>(scalar->GetDatatype()));
    m_scalar->SetValue(Scalar{});
    RegisterInput(pin_info(kInputID)
                      .name("Input")
                      .description("This input represent the operand involved in the operation with the scalar "
                                   "value.")
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true))
        ->GetRequiredInterfaces()
        ->Add(kKernelCatalogID, Kind.requiredInterfaceID);
    RegisterOutput(pin_info(kOutputID)
                       .name("Output")
                       .description("Block output. It contains the result of the specified operation.")
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inplace_id(kInputID));
    OnChangedParameter(m_operationParameter);
}

template <class Scalar, class Operator, class ScalarDatatype, const scalar_op_class<Scalar, Operator>& Kind>
void CScalarOpImpl<Scalar, Operator, ScalarDatatype, Kind>::CheckSignature()
{
    m_operation.reset(GetParameterDatatype<IInt>(kOperationID));
    RequireComboItems(GetLayout(), kOperationID, Count());
    m_scalar.reset(GetParameterDatatype<ScalarDatatype>(kScalarID));
    RequireInterface(GetInputSignature(kInputID), Kind.requiredInterfaceID);
    this->GetInPlaceOutputSignature(kOutputID, kInputID);
    m_operationParameter = GetParameterSignature(kOperationID);
    OnChangedParameter(m_operationParameter);
}

template <class Scalar, class Operator, class ScalarDatatype, const scalar_op_class<Scalar, Operator>& Kind>
void CScalarOpImpl<Scalar, Operator, ScalarDatatype, Kind>::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (parameter != m_operationParameter || !m_operation)
        return;
    const std::int32_t operation = m_operation->GetValue();
    ShowBitmap(IsOperation(operation, Count()) ? Kind.items[static_cast<std::size_t>(operation)].bitmap
                                               : Kind.classBitmap);
}

}  // namespace Qev
