#pragma once
// Datatype generators: blocks without inputs that emit the value set in their
// parameter, once at patch start, or on every clock tick when
// "continuous_output" is true, and again after each change of the value while
// the patch runs.
//
// Pins:
//   parameter "value"             (kernel, <type>)   the emitted value
//   parameter "continuous_output" (kernel, bool)     emit on every tick; default false
//   output    "output"            (kernel, <type>)   a copy of the value, stamped at activation
#include <string>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/kernel_block.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IDateDatatypes.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr const char* kGeneratorValueID = "value";
inline constexpr const char* kGeneratorContinuousID = "continuous_output";
inline constexpr const char* kGeneratorOutputID = "output";
inline constexpr bool kGeneratorContinuousDefault = false;
// A new matrix generator holds a matrix of this size.
inline constexpr int kGeneratorMatrixRows = 3;
inline constexpr int kGeneratorMatrixColumns = 3;

// The pin texts and the emitted class of one generator class.
struct generator_class {
    const char* typeID;
    block_messages::generator_texts texts;
};

template <class T, class InitInfo = IDatatypeInitInfo>
class CKernelDatatypeGeneratorImpl : public CKernelBlock {
public:
    CKernelDatatypeGeneratorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel, const generator_class& kind)
        : CKernelBlock(context, kernel), m_kind(kind)
    {
        GetSchedulingInfo()->SetOnRequestActivation(true);
    }

protected:
    // Prepares the init info created for the value parameter before it is used.
    virtual void PrepareInitInfo(InitInfo*) {}

    // How many parameters a stored signature of this class may have.
    virtual int MaxStoredParameters() const { return 2; }

    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_value = nullptr;
        m_continuous = nullptr;
        m_output = nullptr;
        m_initInfo = nullptr;
    }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

    T* Value() const { return m_value; }
    // The description of the "value" parameter; re-registering it updates the
    // parameter, whose datatype must then be bound again.
    pin_info ValuePin() const;
    void BindValue() { m_value = GetParameterDatatype<T>(kGeneratorValueID); }

private:
    InitInfo* CreateInitInfo();
    void ApplyActivationRule() { ActivateOnTickOrStart(m_continuous->GetValue()); }

    const generator_class& m_kind;
    T* m_value = nullptr;
    IBool* m_continuous = nullptr;
    T* m_output = nullptr;
    InitInfo* m_initInfo = nullptr;
    counted<IDatatypeInitInfo> m_ownedInitInfo;
};

// ---- The generator classes ----------------------------------------------------

template <class T, const generator_class& Kind, class InitInfo = IDatatypeInitInfo>
class CGeneratorClassImpl : public CKernelDatatypeGeneratorImpl<T, InitInfo> {
public:
    CGeneratorClassImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
        : CKernelDatatypeGeneratorImpl<T, InitInfo>(context, kernel, Kind)
    {
    }
};

// A matrix generator starts with a 3 x 3 matrix.
template <class T, const generator_class& Kind>
class CMatrixGeneratorClassImpl : public CGeneratorClassImpl<T, Kind, IMatrixInitInfo> {
public:
    using CGeneratorClassImpl<T, Kind, IMatrixInitInfo>::CGeneratorClassImpl;

protected:
    void PrepareInitInfo(IMatrixInitInfo* info) override
    {
        info->rows = kGeneratorMatrixRows;
        info->columns = kGeneratorMatrixColumns;
    }
};

extern const generator_class kIntGenerator;
extern const generator_class kDoubleGenerator;
extern const generator_class kIntConstGenerator;
extern const generator_class kDoubleConstGenerator;
extern const generator_class kBoolGenerator;
extern const generator_class kTimeGenerator;
extern const generator_class kDoubleMatrixGenerator;
extern const generator_class kIntMatrixGenerator;

using CIntGeneratorImpl = CGeneratorClassImpl<IInt, kIntGenerator>;
using CDoubleGeneratorImpl = CGeneratorClassImpl<IDouble, kDoubleGenerator>;
using CIntConstGeneratorImpl = CGeneratorClassImpl<IInt, kIntConstGenerator>;
using CDoubleConstGeneratorImpl = CGeneratorClassImpl<IDouble, kDoubleConstGenerator>;
using CBoolGeneratorImpl = CGeneratorClassImpl<IBool, kBoolGenerator>;
using CTimeGeneratorImpl = CGeneratorClassImpl<ITime, kTimeGenerator>;
using CDoubleMatrixGeneratorImpl = CMatrixGeneratorClassImpl<IDoubleMatrix, kDoubleMatrixGenerator>;
using CIntMatrixGeneratorImpl = CMatrixGeneratorClassImpl<IIntMatrix, kIntMatrixGenerator>;

// ---- Template members -------------------------------------------------------

template <class T, class InitInfo>
InitInfo* CKernelDatatypeGeneratorImpl<T, InitInfo>::CreateInitInfo()
{
    // A datatype without an init info, or one the services cannot make, gets none.
    try {
        IDatatypeInitInfo* created = GetKernelServices()->CreateDatatypeInitInfo(kKernelCatalogID, m_kind.typeID);
        if (!created)
            return nullptr;
        m_ownedInitInfo.reset(created);
        InitInfo* info = interface_cast<InitInfo>(created);
        PrepareInitInfo(info);
        return info;
    } catch (const IException&) {
        m_ownedInitInfo.reset();
        return nullptr;
    }
}

template <class T, class InitInfo>
pin_info CKernelDatatypeGeneratorImpl<T, InitInfo>::ValuePin() const
{
    pin_info info(kGeneratorValueID);
    info.name(m_kind.texts.valueName)
        .description(m_kind.texts.valueDescription)
        .type_catalog_id(kKernelCatalogID)
        .type_class_id(m_kind.typeID)
        .init_info(m_initInfo)
        .design_time(true)
        .run_time(true)
        .design_time_init_info(true)
        .run_time_init_info(false);
    return info;
}

template <class T, class InitInfo>
void CKernelDatatypeGeneratorImpl<T, InitInfo>::InitSignature()
{
    const auto& texts = m_kind.texts;
    m_initInfo = CreateInitInfo();
    IParameterPinSignature* value = RegisterParameter(ValuePin());
    m_value = interface_cast<T>(value->GetDatatype());
    IParameterPinSignature* continuous = RegisterParameter(pin_info(kGeneratorContinuousID)
                                                               .name(texts.continuousName)
                                                               .description(texts.continuousDescription)
                                                               .type_catalog_id(kKernelCatalogID)
                                                               .type_class_id("bool"));
    m_continuous = interface_cast<IBool>(continuous->GetDatatype());
    m_continuous->SetValue(kGeneratorContinuousDefault);
    RegisterOutput(pin_info(kGeneratorOutputID)
                       .name(texts.outputName)
                       .description(texts.outputDescription)
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id(m_kind.typeID));
    ApplyActivationRule();
}

template <class T, class InitInfo>
void CKernelDatatypeGeneratorImpl<T, InitInfo>::CheckSignature()
{
    if (Signature().GetParameters()->GetCount() > MaxStoredParameters())
        throw CLogicExceptionImpl();
    m_value = GetParameterDatatype<T>(kGeneratorValueID);
    m_continuous = GetParameterDatatype<IBool>(kGeneratorContinuousID);
    GetOutputSignature(kGeneratorOutputID);
    ApplyActivationRule();
}

template <class T, class InitInfo>
void CKernelDatatypeGeneratorImpl<T, InitInfo>::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kGeneratorValueID)
            RequestActivationNow();
        else if (id == kGeneratorContinuousID)
            ApplyActivationRule();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

template <class T, class InitInfo>
bool CKernelDatatypeGeneratorImpl<T, InitInfo>::OnInit()
{
    try {
        m_output = GetOutputDatatype<T>(kGeneratorOutputID);
        m_output->Init(m_value->GetInitInfo());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

template <class T, class InitInfo>
bool CKernelDatatypeGeneratorImpl<T, InitInfo>::OnExecute()
{
    CopyDatatype(m_output, m_value, PassTime());
    return true;
}

}  // namespace Qev
