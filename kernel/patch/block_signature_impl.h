#pragma once
// The block signature: the complete pin declaration of one block instance, with
// the standard parameters that every block has and the display parameters of
// display blocks.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/small_object_pool.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_linkage.h"
#include "kernel/patch/pin_signature_impl.h"
#include "qev/IBlockOperations.h"
#include "qev/IOpenedNames.h"
#include "qev/IParameterBounds.h"

namespace Qev {

// The standard and display parameters, in the order of their getters (a byte
// each: every block signature lists the ones it has).
enum class StandardParameter : std::uint8_t {
    ActiveTrigger,
    ActiveStatus,
    RunLevel,
    LogLevel,
    SyncInMode,
    WindowTitle,
    WindowRectX,
    WindowRectY,
    WindowRectWidth,
    WindowRectHeight,
    WindowDocked,
    WindowFullScreen,
    WindowFullScreenMonitorIndex,
    WindowZoom,
    WindowKeepAspectRatio,
    WindowHorizontalScrollPos,
    WindowVerticalScrollPos,
    WindowTitleVisible,
    WindowRefreshRateMode,
    WindowRefreshRateMinInterval,
    WindowRefreshRateMaxFrequency,
    FitMode,
    Count
};

// The id of a standard or display parameter and the attribute under which patch
// files keep it on the block element ("" for none).
const char* StandardParameterID(StandardParameter parameter);
const char* StandardParameterAttribute(StandardParameter parameter);

class CBlockSignatureImpl : public CObjectImpl<IBlockSignatureOperations, IObjectClass>, public IOpenedNames,
                            public IParameterBounds {
public:
    // Storage from the pools of small kernel objects.
    static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
    explicit CBlockSignatureImpl(IBlock* block);
    ~CBlockSignatureImpl() override;

    IParameterPinSignature* AddParameter(const char* id, const char* typeCatalogID, const char* typeClassID,
                                         const char* domainCatalogID, const char* domainClassID,
                                         IDatatypeInitInfo* initInfo, std::int32_t groupIndex) override;
    IParameterPinSignature* AddParameterEx(const char* id, const char* name, const char* description,
                                           const char* typeCatalogID, const char* typeClassID,
                                           const char* domainCatalogID, const char* domainClassID,
                                           IDatatypeInitInfo* initInfo, std::int32_t groupIndex) override;
    IParameterPinSignature* RemoveParameter(const char* id) override;
    IInputPinSignature* AddInput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                 bool requiredForInitialization, bool requiredForExecution, bool readWrite,
                                 std::int32_t groupIndex) override;
    IInputPinSignature* AddInputEx(const char* id, const char* name, const char* description,
                                   const char* typeCatalogID, const char* typeClassID, bool requiredForInitialization,
                                   bool requiredForExecution, bool readWrite, std::int32_t groupIndex) override;
    IInputPinSignature* AddInput(const char* id, const char* typeCatalogID, const char* typeClassID, bool required,
                                 bool readWrite, std::int32_t groupIndex) override;
    IInputPinSignature* AddInputEx(const char* id, const char* name, const char* description,
                                   const char* typeCatalogID, const char* typeClassID, bool required, bool readWrite,
                                   std::int32_t groupIndex) override;
    IInputPinSignature* RemoveInput(const char* id) override;
    IOutputPinSignature* AddOutput(const char* id, const char* typeCatalogID, const char* typeClassID,
                                   const char* inPlaceID, const char* inheritedID, std::int32_t groupIndex) override;
    IOutputPinSignature* AddOutputEx(const char* id, const char* name, const char* description,
                                     const char* typeCatalogID, const char* typeClassID, const char* inPlaceID,
                                     const char* inheritedID, std::int32_t groupIndex) override;
    void SetOutputDatatype(const char* outputID, const char* catalogID, const char* classID) override;
    IOutputPinSignature* RemoveOutput(const char* id) override;
    void Clear() override;
    IPinSignatureCollection<IInputPinSignature>* GetInputs() override { return m_inputs.get(); }
    const IPinSignatureCollection<IInputPinSignature>* GetInputs() const override { return m_inputs.get(); }
    IPinSignatureCollection<IOutputPinSignature>* GetOutputs() override { return m_outputs.get(); }
    const IPinSignatureCollection<IOutputPinSignature>* GetOutputs() const override { return m_outputs.get(); }
    IPinSignatureCollection<IParameterPinSignature>* GetParameters() override { return m_parameters.get(); }
    const IPinSignatureCollection<IParameterPinSignature>* GetParameters() const override
    {
        return m_parameters.get();
    }

#define QEV_STANDARD_PARAMETER_GETTER(name)                                                                   \
    IParameterPinSignature* Get##name##Parameter() override { return Member(StandardParameter::name); }       \
    const IParameterPinSignature* Get##name##Parameter() const override { return Member(StandardParameter::name); }
    QEV_STANDARD_PARAMETER_GETTER(ActiveTrigger)
    QEV_STANDARD_PARAMETER_GETTER(ActiveStatus)
    QEV_STANDARD_PARAMETER_GETTER(RunLevel)
    QEV_STANDARD_PARAMETER_GETTER(LogLevel)
    QEV_STANDARD_PARAMETER_GETTER(SyncInMode)
    QEV_STANDARD_PARAMETER_GETTER(WindowTitle)
    QEV_STANDARD_PARAMETER_GETTER(WindowRectX)
    QEV_STANDARD_PARAMETER_GETTER(WindowRectY)
    QEV_STANDARD_PARAMETER_GETTER(WindowRectWidth)
    QEV_STANDARD_PARAMETER_GETTER(WindowRectHeight)
    QEV_STANDARD_PARAMETER_GETTER(WindowDocked)
    QEV_STANDARD_PARAMETER_GETTER(WindowFullScreen)
    QEV_STANDARD_PARAMETER_GETTER(WindowFullScreenMonitorIndex)
    QEV_STANDARD_PARAMETER_GETTER(WindowZoom)
    QEV_STANDARD_PARAMETER_GETTER(WindowKeepAspectRatio)
    QEV_STANDARD_PARAMETER_GETTER(WindowHorizontalScrollPos)
    QEV_STANDARD_PARAMETER_GETTER(WindowVerticalScrollPos)
    QEV_STANDARD_PARAMETER_GETTER(WindowTitleVisible)
    QEV_STANDARD_PARAMETER_GETTER(WindowRefreshRateMode)
    QEV_STANDARD_PARAMETER_GETTER(WindowRefreshRateMinInterval)
    QEV_STANDARD_PARAMETER_GETTER(WindowRefreshRateMaxFrequency)
    QEV_STANDARD_PARAMETER_GETTER(FitMode)
#undef QEV_STANDARD_PARAMETER_GETTER

    IParameterPinSignature* GetParameter(const char* id) override;
    const IParameterPinSignature* GetParameter(const char* id) const override;
    // ---- IOpenedNames: kept by the parameter signature.
    void SetOpenedName(const char* parameterID, std::int32_t kind) override;
    std::uint32_t GetOpenedNames(const char* parameterID) const override;
    // ---- IParameterBounds: kept by the parameter signature.
    void SetParameterBound(const char* parameterID, const ParameterBound& bound) override;
    bool GetParameterBound(const char* parameterID, ParameterBound* bound) const override;
    // The sync pins are made when first asked for and then kept.
    ISyncInPinSignature* GetSyncInSignature() override { return SyncPin(m_syncIn); }
    const ISyncInPinSignature* GetSyncInSignature() const override { return SyncPin(m_syncIn); }
    ISyncOutPinSignature* GetSyncOutSignature() override { return SyncPin(m_syncOut); }
    const ISyncOutPinSignature* GetSyncOutSignature() const override { return SyncPin(m_syncOut); }
    // Of this class itself, not of a class derived from it.
    bool IsExact() const { return typeid(*this) == typeid(CBlockSignatureImpl); }
    // The sync pins as the kernel walks them: null while nobody has asked for
    // the pin (it has no links then). A derived class's getters are asked.
    ISyncInPinSignature* MadeSyncInSignature() const
    {
        return IsExact() ? m_syncIn.made() : const_cast<CBlockSignatureImpl*>(this)->GetSyncInSignature();
    }
    ISyncOutPinSignature* MadeSyncOutSignature() const
    {
        return IsExact() ? m_syncOut.made() : const_cast<CBlockSignatureImpl*>(this)->GetSyncOutSignature();
    }
    void SetClassTexts(bool classTexts) override { m_classTexts = classTexts; }
    bool GetClassTexts() const override { return m_classTexts; }
    void SetValuesAlone(bool valuesAlone) override { m_valuesAlone = valuesAlone; }
    bool GetValuesAlone() const override { return m_valuesAlone; }
    // Whether a patch file gave the signature (its block's InitSignature did
    // not make it, and declared nothing of what its parameters open).
    void SetReadFromAFile(bool read) { m_readFromAFile = read; }
    bool GetReadFromAFile() const { return m_readFromAFile; }

    // ---- Patch side ---------------------------------------------------------
    // Joins the block to a patch (null: to none): display blocks get their
    // display parameters with their defaults, and every pin learns the patch.
    void SetPatch(IPatchLinkage* patch);
    IPatchLinkage* GetPatch() const { return m_patch; }
    // Writes active status, sync-in mode and run level into the block's
    // scheduling info (the kernel's implementation, else the cast exception).
    void ApplySchedulingParameters();

    // The values of the run-time standard parameters "kernel::active_status"
    // (0 or 1), "kernel::run_level", "kernel::log_level" and
    // "kernel::sync_in_mode". The signature holds them as plain values until
    // somebody asks for the parameter itself (a getter, GetParameter, a walk of
    // the kernel parameters); the parameter is then made with the held value
    // and its datatype is the value's home from then on. The kernel's readers
    // that need only the value come here and make nothing.
    std::int32_t StandardValue(StandardParameter parameter) const;
    // Sets the value: through the parameter's datatype (its events and
    // listeners as for any other change) once it is made, else the held value.
    void SetStandardValue(StandardParameter parameter, std::int32_t value);
    // The held value, without a lock, while the parameter is not made (false
    // once it is: then its datatype holds the value).
    bool HeldStandardValue(StandardParameter parameter, std::int32_t& value) const
    {
        const auto index = static_cast<std::size_t>(parameter);
        value = m_values[index].load(std::memory_order_relaxed);
        return !m_members[index].made();
    }
    // What HeldStandardValue reads for the parameter, into the cache.
    void PrefetchHeldValue(StandardParameter parameter) const noexcept
    {
        const auto index = static_cast<std::size_t>(parameter);
        __builtin_prefetch(&m_values[index]);
        __builtin_prefetch(&m_members[index]);
    }

    // The standard and display parameters in creation order, as the kernel
    // walks them (Clear empties the list; the getters keep their parameters).
    class KernelParameters {
    public:
        explicit KernelParameters(const CBlockSignatureImpl& owner) : m_owner(owner) {}
        std::int32_t GetCount() const { return m_count; }
        // Makes the parameter when it is not made yet.
        IParameterPinSignature* GetAt(std::int32_t index) const
        {
            return m_owner.Member(m_order[static_cast<std::size_t>(index)]);
        }
        // Null while the parameter is not made (it then has no links).
        IParameterPinSignature* MadeAt(std::int32_t index) const
        {
            return m_owner.MadeMember(m_order[static_cast<std::size_t>(index)]);
        }
        // -1 when the parameter is not listed.
        std::int32_t Find(StandardParameter parameter) const;
        void Add(StandardParameter parameter) { m_order[m_count++] = parameter; }
        void Clear() { m_count = 0; }

    private:
        const CBlockSignatureImpl& m_owner;
        std::array<StandardParameter, static_cast<std::size_t>(StandardParameter::Count)> m_order{};
        std::uint8_t m_count = 0;
    };
    const KernelParameters* GetKernelParameters() const { return &m_kernelParameters; }
    // f(pin) for each parameter pin made so far, the block's own parameters
    // first, then the standard ones: the others have no links.
    template <class F>
    void ForEachMadeParameterPin(F&& f) const
    {
        for (std::int32_t i = 0; i < m_parameters->GetCount(); ++i)
            if (IBlockPin* pin = MadeParameterPin(m_parameters->GetAt(i)))
                f(pin);
        for (std::int32_t i = 0; i < m_kernelParameters.GetCount(); ++i)
            if (IParameterPinSignature* parameter = m_kernelParameters.MadeAt(i))
                if (IBlockPin* pin = MadeParameterPin(parameter))
                    f(pin);
    }
    IBlockOperations* GetOwner() const { return m_block; }

private:
    using Parameters = CPinSignatureCollectionImpl<IParameterPinSignature>;

    // The parameter, made from its held value if need be.
    IParameterPinSignature* Member(StandardParameter parameter) const;
    // The parameter, null while it is not made.
    IParameterPinSignature* MadeMember(StandardParameter parameter) const;
    template <class Signature>
    Signature* SyncPin(const detail::made_on_first_use<Signature>& slot) const;
    IObjectClass* ResolveClass(const char* catalogID, const char* classID, bool defaultToGeneric) const;
    // A new standard parameter (no reference taken) with its pin and its
    // value given as text ("" keeps the datatype's default).
    counted<CParameterPinSignatureImpl> NewStandardParameter(StandardParameter parameter,
                                                             const std::string& text) const;
    void CreateDisplayParameter(StandardParameter parameter, const std::string& defaultText);
    void CreateDisplayParameters();
    CParameterPinSignatureImpl* NewParameter(IObjectClass* datatypeClass, const char* id, const char* domainCatalogID,
                                             const char* domainClassID, IDatatypeInitInfo* initInfo,
                                             std::int32_t groupIndex);
    // Appends the parameter and moves it in front of every parameter whose
    // group index is greater.
    void InsertByGroup(IParameterPinSignature* parameter);
    bool Keeps(IParameterPinSignature* existing, IObjectClass* datatypeClass, const char* domainCatalogID,
               const char* domainClassID, IDatatypeInitInfo* initInfo);
    void ApplyTexts(IBlockPinSignature* signature, PinTextTable table, const char* name, const char* description);
    // Removes every link into (or out of) the pin through the patch.
    void UnlinkAll(IBlockPin* pin, bool incoming);
    template <class T>
    T* RemovePin(CPinSignatureCollectionImpl<T>& collection, const char* id, bool incoming);
    // Tells the patch that the block's inputs or outputs changed.
    void PinsChanged() const;

    IBlockOperations* m_block;
    counted<CPinSignatureCollectionImpl<IInputPinSignature>> m_inputs;
    counted<CPinSignatureCollectionImpl<IOutputPinSignature>> m_outputs;
    counted<Parameters> m_parameters;
    KernelParameters m_kernelParameters{*this};
    // The five parameters of every block, made on first use, with the values
    // they hold until then (the trigger's is unused); then the display
    // parameters of display blocks only, made with the first of them.
    static constexpr std::size_t kRunTimeCount = static_cast<std::size_t>(StandardParameter::WindowTitle);
    using DisplayMembers =
        std::array<counted<IParameterPinSignature>, static_cast<std::size_t>(StandardParameter::Count) - kRunTimeCount>;
    std::array<detail::made_on_first_use<IParameterPinSignature>, kRunTimeCount> m_members;
    std::array<std::atomic<std::int32_t>, kRunTimeCount> m_values{};
    // After the five values, in the room before the next pointer.
    bool m_classTexts = false;
    bool m_valuesAlone = false;
    bool m_readFromAFile = false;
    std::unique_ptr<DisplayMembers> m_displayMembers;
    detail::made_on_first_use<CBlockSyncInPinSignatureImpl> m_syncIn;
    detail::made_on_first_use<CBlockSyncOutPinSignatureImpl> m_syncOut;
    // Keeps the latest removed pin signature alive, so that the pointer that a
    // removal returns stays valid until the next removal.
    counted<IBlockPinSignature> m_lastRemoved;
    IPatchLinkage* m_patch = nullptr;
};

// The sync pins of any block signature as the kernel walks them: the kernel's
// own signature gives those made so far (null while not made: such a pin has
// no links), another signature is asked through its getters.
inline ISyncInPinSignature* MadeSyncInSignature(IBlockSignatureOperations& signature)
{
    const auto* kernel = dynamic_cast<const CBlockSignatureImpl*>(&signature);
    return kernel ? kernel->MadeSyncInSignature() : signature.GetSyncInSignature();
}
inline ISyncOutPinSignature* MadeSyncOutSignature(IBlockSignatureOperations& signature)
{
    const auto* kernel = dynamic_cast<const CBlockSignatureImpl*>(&signature);
    return kernel ? kernel->MadeSyncOutSignature() : signature.GetSyncOutSignature();
}

// The signature when it is of CBlockSignatureImpl itself, else null: its held
// values and made pins are then read without the interfaces. A class derived
// from it may answer its getters otherwise, and is asked through them.
template <class S>
auto* ExactBlockSignature(S* signature)
{
    using Result = std::conditional_t<std::is_const_v<S>, const CBlockSignatureImpl, CBlockSignatureImpl>;
    auto* exact = dynamic_cast<Result*>(signature);
    return exact && exact->IsExact() ? exact : nullptr;
}

}  // namespace Qev
