#pragma once
// The block signature: the complete pin declaration of one block instance, with
// the standard parameters that every block has and the display parameters of
// display blocks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_linkage.h"
#include "kernel/patch/pin_signature_impl.h"
#include "qev/IBlockOperations.h"

namespace Qev {

// The standard and display parameters, in the order of their getters.
enum class StandardParameter : std::int32_t {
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

class CBlockSignatureImpl : public CObjectImpl<IBlockSignatureOperations, IObjectClass> {
public:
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
    ISyncInPinSignature* GetSyncInSignature() override { return m_syncIn.get(); }
    const ISyncInPinSignature* GetSyncInSignature() const override { return m_syncIn.get(); }
    ISyncOutPinSignature* GetSyncOutSignature() override { return m_syncOut.get(); }
    const ISyncOutPinSignature* GetSyncOutSignature() const override { return m_syncOut.get(); }
    void SetClassTexts(bool classTexts) override { m_classTexts = classTexts; }
    bool GetClassTexts() const override { return m_classTexts; }

    // ---- Patch side ---------------------------------------------------------
    // Joins the block to a patch (null: to none): display blocks get their
    // display parameters with their defaults, and every pin learns the patch.
    void SetPatch(IPatchLinkage* patch);
    IPatchLinkage* GetPatch() const { return m_patch; }
    // Writes active status, sync-in mode and run level into the block's
    // scheduling info (the kernel's implementation, else the cast exception).
    void ApplySchedulingParameters();
    // The standard and display parameters in creation order, as the kernel
    // walks them (Clear empties the list; the getters keep their parameters).
    class KernelParameters {
    public:
        explicit KernelParameters(const CBlockSignatureImpl& owner) : m_owner(owner) {}
        std::int32_t GetCount() const { return m_count; }
        IParameterPinSignature* GetAt(std::int32_t index) const
        {
            return m_owner.Member(m_order[static_cast<std::size_t>(index)]);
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
    IBlockOperations* GetOwner() const { return m_block; }

private:
    using Parameters = CPinSignatureCollectionImpl<IParameterPinSignature>;

    IParameterPinSignature* Member(StandardParameter parameter) const;
    // The slot of a standard or display parameter (the display slots are made
    // with the first display parameter).
    counted<IParameterPinSignature>& Slot(StandardParameter parameter);
    IObjectClass* ResolveClass(const char* catalogID, const char* classID, bool defaultToGeneric) const;
    void CreateStandardParameter(StandardParameter parameter, const std::string& defaultText);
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
    // The five parameters of every block, then the display parameters of
    // display blocks only.
    static constexpr std::size_t kRunTimeCount = static_cast<std::size_t>(StandardParameter::WindowTitle);
    using DisplayMembers =
        std::array<counted<IParameterPinSignature>, static_cast<std::size_t>(StandardParameter::Count) - kRunTimeCount>;
    std::array<counted<IParameterPinSignature>, kRunTimeCount> m_members;
    std::unique_ptr<DisplayMembers> m_displayMembers;
    counted<CBlockSyncInPinSignatureImpl> m_syncIn;
    counted<CBlockSyncOutPinSignatureImpl> m_syncOut;
    // Keeps the latest removed pin signature alive, so that the pointer that a
    // removal returns stays valid until the next removal.
    counted<IBlockPinSignature> m_lastRemoved;
    IPatchLinkage* m_patch = nullptr;
    bool m_classTexts = false;
};

}  // namespace Qev
