#pragma once
// The block of every class of a legacy block component (CLegacyBlockImpl):
// it makes the component, builds its signature from the component's
// descriptor, relays parameter changes and private data to it, and answers
// the component's calls to its host (manager.h).
//
// The private data of a legacy block is the component's own opaque bytes,
// kept in one serialization buffer (null when empty) that the patch stores as
// its hexadecimal text; below are the rules by which the block reads them
// from its component and pushes them back to it, and the values of its
// parameters, from their datatypes to the component's parameter values and
// back.
//
// Pins: "Input %d" and "Output %d" of the datatypes the descriptor names
// (catalog "legacy"), parameters "%d" of the kernel's datatypes, then
// "maxdatarate" (int, 0 or more), "active" (bool) and "activate" (trigger).
#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "catalogs/legacy/block/descriptor.h"
#include "catalogs/legacy/block/legacy_display.h"
#include "catalogs/legacy/block/legacy_execution.h"
#include "catalogs/legacy/block/manager.h"
#include "catalogs/legacy/block/scheduler.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/gui_thread.h"
#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/counted.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IDatatype.h"
#include "qev/ISerialize.h"

namespace Qev {

class CLegacyBlockPrivateDataImpl final : public CObjectImpl<CSerializeImpl<ISerialize>> {
public:
    explicit CLegacyBlockPrivateDataImpl(const OBJECT_CREATIONCTX* context) : CObjectImpl(context) {}
    ~CLegacyBlockPrivateDataImpl() override;

    // A copy of the buffer, null when empty.
    SERIALIZATION_BUFFER* Serialize() override;
    // Replaces the buffer by a copy of the given one (null or empty: none).
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    bool IsEmpty() const;
    void Clear();
    // Takes the buffer over.
    void Adopt(SERIALIZATION_BUFFER* buffer);

private:
    mutable std::mutex m_lock;
    SERIALIZATION_BUFFER* m_buffer = nullptr;
};

namespace legacy {

// The block whose private data is never read from its component.
inline constexpr const char* kPrivateDataExcludedClass = "{C04A0401-439B-475A-9539-D9224E13468A}";

// Reads the component's private data into the object: none for the excluded
// class or a size of 0, none when GetPrivateData fails; a failing
// GetPrivateDataSize leaves the object as it was.
void ReadPrivateData(com::ILegacyCOMBlock& component, const std::string& classID, CLegacyBlockPrivateDataImpl& data);

// Hands a non-empty buffer to the component's SetPrivateData; S_FALSE when
// there is nothing to hand over.
HRESULT PushPrivateData(com::ILegacyCOMBlock& component, CLegacyBlockPrivateDataImpl& data);

// The component's value of a parameter of the type code from its datatype
// (a string's text stays the datatype's). A datatype of another interface than
// the type's, or an unknown code, raises "Invalid legacy parameter cast." (318).
LegacyParameterValue ParameterValueOf(std::int32_t type, IDatatype& datatype);
// Sets the datatype of a parameter of the type code from the component's
// value (a trigger takes none), then clamps it to the domain when there is
// one; 318 as above.
void SetParameterDatatype(std::int32_t type, const LegacyParameterValue& value, IDatatype& datatype,
                          IDatatypeDomain* domain);

}  // namespace legacy

class CLegacyCatalogImpl;

inline constexpr const char* kMaxDataRateParameter = "maxdatarate";
inline constexpr const char* kActiveParameter = "active";
inline constexpr const char* kActivateParameter = "activate";

class CLegacyBlockImpl final : public CBlockImplBase<IBlockOperations>,
                               private legacy::CLegacyBlockHost,
                               private legacy::CLegacySchedulerHost,
                               private legacy::LegacyPinSink,
                               private legacy::IApplyButtonOwner {
    using Base = CBlockImplBase<IBlockOperations>;

public:
    // Makes the component of the block's class and attaches it (on the
    // catalog's COM thread). A class id that is no CLSID raises the
    // common-library logic exception; a component that cannot be made, or
    // whose GetDescriptor or Attach fails, the COM exception with its result
    // (E_POINTER for a null descriptor).
    CLegacyBlockImpl(const OBJECT_CREATIONCTX* context, CLegacyCatalogImpl* catalog);
    ~CLegacyBlockImpl() override;
    CLegacyBlockImpl(const CLegacyBlockImpl&) = delete;
    CLegacyBlockImpl& operator=(const CLegacyBlockImpl&) = delete;

    // The catalog's GUI thread, handed over after construction.
    void SetGUIThread(CLegacyGUIThread* thread) { m_guiThread = thread; }

    // Runs the instance initialisation as a command on the block's own
    // target: a failure of the kernel's exception family ends it where it
    // occurred (the signature as far as it was built); a failing or null
    // GetDescriptor passes its COM exception to the caller.
    void InitInstance(IBlockSignature* signature, IBlockLayout* layout, const char* privateData) override;
    bool ExecuteCommand(ICommand* command) override;
    ISerialize* GetPrivateData() override { return m_privateData.get(); }
    const ISerialize* GetPrivateData() const override { return m_privateData.get(); }

    // The component's view of its host (the block's COM reference count
    // never deletes it).
    legacy::com::IQevraManager* Manager() { return m_manager.Manager(); }
    legacy::com::IQevraScheduler* Scheduler() { return m_scheduler.Scheduler(); }
    std::int32_t GetIconIndex() const { return m_iconIndex; }
    bool IsSignatureReady() const { return m_signatureReady; }
    std::int32_t GetMaxDataRate() const { return m_maxDataRate; }
    bool GetActiveFlag() const { return m_active; }

protected:
    using Base::OnChangedParameter;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    ISerialize* CreatePrivateData() override;
    // A stored text that does not read leaves the private data empty, with a warning.
    void LoadPrivateData(const char* text) override;

    // The display: the component's dialogs as the block's custom and info
    // windows (the settings dialog with its Apply button, unless the class
    // is excluded; a button that cannot be added is posted as an error), and
    // the owner-drawn area it paints with the block font.
    bool HasCustomWindow() override { return m_hasCustomWindow; }
    bool GetCustomWindowFlag() override { return false; }
    HWND CreateCustomWindow(HWND parent) override;
    void DestroyCustomWindow() override;
    bool GetInfoWindowFlag() override { return false; }
    HWND CreateInfoWindow(HWND parent) override;
    void DestroyInfoWindow() override;
    void DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& area, const BlockRect& update,
                            std::int32_t last) override;

    // The run (legacy_execution.cpp).
    bool OnInit() override;
    bool OnCheck() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    // CLegacyBlockHost
    void PostBlockMessage(std::int32_t level, const std::string& text) override;
    std::string GetBlockLabel() override;
    void* GetMainWindow() override;
    std::int32_t GetIconCount() override;
    void SetIconIndex(std::int32_t index) override;
    void RedrawOwnerDrawnArea() override;
    std::int32_t GetParameterCount() override;
    bool RefreshParameter(std::int32_t index) override;
    void RefreshSignature() override;
    void ReadPrivateData() override;
    void EnableApplyButton() override;
    bool IsParameterEnabled(std::int32_t index) override;
    void SetParameterEnabled(std::int32_t index, bool enabled) override;
    bool IsActive() override { return m_active; }
    void SetActive(bool active) override;

    // CLegacySchedulerHost (legacy_execution.cpp)
    void SetOnRequest(std::int32_t value) override;
    bool SetPeriod(std::int32_t milliseconds) override;
    std::uint32_t AddTimer(std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                           std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay) override;
    void ChangeTimer(std::uint32_t timerID, std::uint32_t resolution, std::uint32_t alarmTime) override;
    void RemoveTimer(std::uint32_t timerID) override;
    void SetInputCallback(std::int32_t input, legacy::com::LegacyInputCallback callback, std::int32_t user) override;
    HRESULT GetInputData(std::int32_t input, void* destination) override;
    HRESULT GetInputInitDataSize(std::int32_t input, std::int32_t* size) override;
    legacy::com::CLSID GetInputCLSID(std::int32_t input) override;
    void SetOutputCLSID(std::int32_t output, const legacy::com::CLSID& clsid) override;
    HRESULT InitOutput(std::int32_t output, const void* initData) override;
    legacy::com::ILegacyCOMDatatype* GetInputObject(std::int32_t input) override;
    legacy::com::ILegacyCOMDatatype* GetOutputObject(std::int32_t output) override;
    void CommitOutput(std::int32_t output) override;
    void SetOutputTime(std::int32_t output, std::uint32_t milliseconds) override;
    std::uint32_t GetInputTime(std::int32_t input) override;
    void SetOutputSequenceNumber(std::int32_t output, std::int32_t number) override;
    std::int32_t GetInputSequenceNumber(std::int32_t input) override;
    std::uint32_t GetTime() override;
    HRESULT InvokeGUICallback(LegacyGUICallback callback, std::int32_t user) override;
    bool IsComponentRunning() override { return m_run.running; }
    void PostDebugMessage(const std::string& text) override { NotifyMessage(MESSAGE_LEVEL_DEBUG, text.c_str()); }

    // IApplyButtonOwner
    void OnApplied() noexcept override;

    // LegacyPinSink
    void AddInput(const legacy::LegacyPin& pin) override;
    void AddOutput(const legacy::LegacyPin& pin) override;
    void AddParameter(const legacy::LegacyParameterPin& pin) override;

    void Initialise(const CInitInstanceCommand& command);
    // The component's descriptor; its COM exception on failure, E_POINTER for null.
    const void* FetchDescriptor();
    void ApplyDescriptor(const void* descriptor);
    void PushStoredState(IBlockSignatureOperations& stored);
    // Gives the component the private data; a refusal is posted as a warning.
    void HandPrivateDataOver();
    legacy::EnabledFlags SaveEnabledFlags(IBlockSignatureOperations& signature) const;
    void ClearSignature();
    void BuildSignature(const legacy::EnabledFlags& enabled);
    // A parameter's domain bounds, and its combo items or file filter.
    static void SetBoundsAndItems(IParameterPinSignature& parameter, IDatatypeLayout* layout,
                                  const legacy::LegacyParameterPin& pin);
    void DeclareWrapperParameters();
    void ReadParameterValues();
    // The layout's bitmap from the icon of the icon index and the active
    // flag: none without icons; a missing icon keeps the bitmap it had.
    void UpdateBitmap();
    void NotifyActiveChanged();
    void TellComponentActive();
    IParameterPinSignature* LegacyParameter(std::int32_t index) const;
    // The run's steps (legacy_execution.cpp).
    bool InputsLinkedOnce();
    void TakeOutputCLSIDs();
    bool ScheduleActivations();
    void InitialiseOutputs();
    // Bounds the clamp block's two indices by its input's matrix, once a run,
    // as soon as the input holds its matrix.
    void ClampMatrixIndices();
    CLegacyDatatypeImpl* InputDatatype(std::int32_t input) const;
    CLegacyDatatypeImpl* OutputDatatype(std::int32_t output) const;
    CLegacyDatatypeImpl& CachedOutput(std::int32_t output) const;
    CLegacyDatatypeImpl& CachedInput(std::int32_t input) const;
    void RememberInputTimes();
    std::string ClassID();

    CLegacyCatalogImpl* m_catalog;
    CLegacyGUIThread* m_guiThread = nullptr;
    legacy::CLegacyManager m_manager;
    legacy::CLegacyScheduler m_scheduler;
    legacy::LegacyExecutionState m_run;
    // Guards the descriptor copy and every rebuilding of the signature.
    mutable std::recursive_mutex m_lock;
    legacy::com::com_ptr<legacy::com::ILegacyCOMBlock> m_component;
    legacy::com::com_ptr<legacy::com::ILegacyCOMBlock1> m_component1;
    legacy::LegacyDescriptor m_descriptor;
    counted<CLegacyBlockPrivateDataImpl> m_privateData;
    std::atomic<bool> m_signatureReady{true};
    std::atomic<std::int32_t> m_iconIndex{0};
    std::atomic<std::int32_t> m_maxDataRate{0};
    std::atomic<bool> m_active{true};
    std::map<IParameterPinSignature*, std::int32_t> m_parameterIndex;
    bool m_attached = false;
    std::atomic<bool> m_hasCustomWindow{false};
    legacy::CLegacyBlockFontUser m_font;
};

}  // namespace Qev
