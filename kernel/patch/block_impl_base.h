#pragma once
// The base of every block: owns the block's signature, layout and scheduling
// info, turns each public call into a protected hook, and runs the hooks of the
// block's life (Init, Check, Start, Execute, Stop, Done) under tracing and error
// guards, so that no exception of a failing block reaches the engine or the user
// interface. A block overrides hooks only, and declares its pins through the
// support operations below.
//
// The life hooks are named OnInit ... OnDone: the public operations Check, Start,
// Execute, Stop and Done take no arguments either, and a hook of the same name
// would override the wrapper.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/objects/compact_spin_mutex.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/made_on_first_use.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/objects/object_impl.h"
#include "kernel/objects/pin_info.h"
#include "kernel/objects/property_container_impl.h"
#include "kernel/objects/remembered_cast.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/parameter_bounds.h"
#include "kernel/patch/patch_messages.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IBlockCalls.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IClock.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"
#include "qev/IPatchModelServices.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

// A dynamic cast to the interface; failure throws the cast exception. Blocks
// cast the same objects at every initialisation and parameter change: the
// answer is remembered per dynamic type (remembered_cast).
template <class T, class U>
T* interface_cast(U* object)
{
    return CheckCastResult(remembered_cast<T>(object));
}

// Pin descriptions mark a bound exclusive (0), inclusive (1) or absent (2);
// domains count absent (0), inclusive (1) and exclusive (2).
inline std::int32_t DomainBoundKindOf(std::uint8_t flag)
{
    switch (flag) {
    case BOUND_EXCLUSIVE:
        return DOMAIN_BOUND_EXCLUSIVE;
    case BOUND_INCLUSIVE:
        return DOMAIN_BOUND_INCLUSIVE;
    default:
        return DOMAIN_BOUND_NONE;
    }
}

// Whether a parameter's domain admits the value offered. The kernel's int
// domain admits an exclusive bound itself; a parameter does not take it, so a
// combo of n items (a domain from 0 inclusive to n exclusive) never holds the
// index n. Nor does a parameter take not-a-number where its double domain has
// a bound (the domain itself compares it with neither).
inline bool DomainAdmits(IDatatypeDomain& domain, IDatatype* value)
{
    if (!domain.IsValid(value))
        return false;
    if (auto* real = dynamic_cast<IDouble*>(value); real && std::isnan(real->GetValue()))
        if (auto* interval = dynamic_cast<IDoubleDomain*>(&domain))
            return !interval->HasMin() && !interval->HasMax();
    auto* bounds = dynamic_cast<IIntDomain*>(&domain);
    auto* number = dynamic_cast<IInt*>(value);
    if (!bounds || !number)
        return true;
    std::int32_t minimum = 0, minimumKind = 0, maximum = 0, maximumKind = 0;
    bounds->GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    const std::int32_t offered = number->GetValue();
    return !(minimumKind == DOMAIN_BOUND_EXCLUSIVE && offered == minimum) &&
           !(maximumKind == DOMAIN_BOUND_EXCLUSIVE && offered == maximum);
}

// The interfaces a block object carries besides its block interface.
template <class I>
class CBlockInterfaces : public I,
                         public IPropertyContainer,
                         public IEventSource,
                         public ICommandTarget,
                         public IAlarmTarget {
protected:
    ~CBlockInterfaces() = default;
};

class CBlockSignatureImpl;

namespace block_detail {

// Trace thresholds of the block's log level.
enum : std::int32_t {
    kTraceLife = 2,
    kTraceParameters = 3,
    kTraceSignature = 4,
    kTraceExecute = 5,
};

// printf-style into 512 bytes; longer output is cut.
std::string Format512(const char* format, std::va_list args) noexcept;

// Inside a catch block: the (demangled) name of the type of the exception
// being handled.
std::string CurrentExceptionType() noexcept;

// "Block %1%: unhandled exception of type %2% in method %3%; exception message
// is %4%\n".
std::string UnhandledExceptionText(const std::string& blockName, const std::string& type, const char* method,
                                   const char* message);

// "Block %1%: the memory ran out in method %2%: an allocation of the block
// was refused\n".
std::string OutOfMemoryText(const std::string& blockName, const char* method);

// Texts a running block posts again and again that say the time (a
// reconnect at every activation with the clock's time in it: the repeat
// filter, which quiets a text said again, never sees the same text) are
// folded: the first kSaidBeforeFolding of a kind within kFoldSeconds are
// posted, the others of that kind within that time are counted, and the next
// one after it is posted with the count, "<text> (and N more like it in the
// last second)"; from then on one a second. Texts are of a kind when they
// have the same level and are the same but for the clock times they say; a
// text that says no time is never folded, nor is any text of a block whose
// repeat filter is off. A block keeps at most kMostFoldedKinds kinds; the
// counts still open are posted at Stop.
inline constexpr double kFoldSeconds = 1.0;
inline constexpr int kSaidBeforeFolding = 2;
inline constexpr std::size_t kMostFoldedKinds = 32;
// The kind of a text for folding: empty for a text that says no clock time.
std::string FoldKind(std::int32_t level, const std::string& text);
std::string FoldedText(const std::string& text, std::int64_t more);

// "Block %1%: the stored signature, refused in method InitInstance, is
// declared afresh with its values: %2%\n", the reason without its own line end.
std::string RefusedSignatureText(const std::string& blockName, const char* reason);

// The most characters of a value that a warning quotes: a longer one is cut,
// with its length said, so that a huge stored value gives a short line.
inline constexpr std::size_t kMaxQuotedValue = 200;

// The value in double quotes, cut past kMaxQuotedValue characters ("..."
// and its length in characters after the cut).
std::string QuotedValue(const std::string& value);
// The text of a datatype's value (its serialized text), quoted as above;
// "(no value)" when it has none.
std::string QuotedValue(ISerialize* value);

// "Block %1%: the stored value %3% of parameter \"%2%\" is not kept (%4%);
// %5% is used instead\n": a stored value that the block refuses, clamps or
// replaces ("the value" for one that was set while the block has its
// parameters). The values are texts as given (QuotedValue for values), the
// reason without its own line end.
std::string ReplacedValueText(const std::string& blockName, const std::string& parameter, const std::string& stored,
                              const std::string& reason, const std::string& used, bool set = false);

// The description with its declared bound (pin_info::bounds) as the upper
// bound of its int or double domain, unless that domain declares a lower one.
pin_info WithBoundInDomain(const pin_info& declared);

// "Block %1%: the value %3% of parameter \"%2%\" is not kept (%4%); %5% is
// used instead\n": a value set that a declared bound replaces.
std::string BoundedValueText(const std::string& blockName, const std::string& parameter, const std::string& given,
                             const std::string& reason, const std::string& used);

// The kernel-log entry of one call of a block operation: the first text opens
// the entry, the later ones of the same call are appended to it. Nothing is
// asked of the kernel services until a text is written, so a call that writes
// nothing (the usual Execute) costs nothing here.
class call_log {
public:
    explicit call_log(IKernelServices* services) : m_services(services) {}
    call_log(const call_log&) = delete;
    call_log& operator=(const call_log&) = delete;

    void info(const std::string& text) { Record().info(text); }
    void error(const std::string& text) { Record().error(text); }

private:
    log_record& Record()
    {
        if (!m_record)
            m_record.emplace(m_services);
        return *m_record;
    }

    IKernelServices* m_services;
    std::optional<log_record> m_record;
};

// While one lives, the kernel knows the block to be in that call on this
// thread (qev/IBlockCalls.h): a fatal signal there names it. Nothing with
// services that do not keep the record.
class call_record {
public:
    call_record(IKernelServices* services, IBlock* block, const char* call) noexcept;
    ~call_record();
    call_record(const call_record&) = delete;
    call_record& operator=(const call_record&) = delete;

private:
    IBlockCallRecord* m_record = nullptr;
    void* m_token = nullptr;
};

// The kernel's block signature when it still holds the log level as a plain
// value (its parameter not made yet), else null.
const CBlockSignatureImpl* LogLevelHolder(const IBlockSignature* signature);
// The held log level, without a lock; false once the parameter is made.
bool HeldLogLevel(const CBlockSignatureImpl* holder, std::int32_t& level);
// Why the block may not open the name that its pin gave, as the kinds
// (OpenedNameBit mask) say, by the rule of the server that serves the patch
// the block lies in (IPatchLinkage::OpenedNameRefusal); empty when it may, for
// an empty name or no kind, and while no server serves the patch.
std::string OpenedNameRefusal(IBlock* block, const IBlockSignature* signature, const char* pinID,
                              std::uint32_t kinds, const std::string& name);
// The kinds that the block's parameter opens (OpenedNamesOf).
std::uint32_t OpenedNamesOfParameter(IBlock* block, const char* parameterID);

}  // namespace block_detail

template <class I>
class CBlockImplBase : public CSignedObjectImpl<CPropertyContainerImpl<CBlockInterfaces<I>>, IBlockClass> {
    using Base = CSignedObjectImpl<CPropertyContainerImpl<CBlockInterfaces<I>>, IBlockClass>;

public:
    using validator = pin_info::validator;
    using change_handler = pin_info::change_handler;

    explicit CBlockImplBase(const OBJECT_CREATIONCTX* context) : Base(context)
    {
        IKernelServices* services = this->GetKernelServices();
        IPatchModelServices& model = PatchModelServices(services);
        ReplaceSignature(services->CreateBlockSignature(this));
        m_layout.reset(services->CreateBlockLayout(this));
        m_scheduling.reset(model.CreateBlockSchedulingInfo(this));
        m_dispatcher = model.GetEventDispatcher();
    }

    ~CBlockImplBase() override
    {
        if (ParameterCallbacks* callbacks = m_callbacks.made()) {
            callbacks->changeHandlers.clear();
            callbacks->validators.clear();
        }
        m_scheduling.reset();
        m_layout.reset();
        ReplaceSignature(nullptr);
    }

    // ---- IBlock -------------------------------------------------------------
    void InitInstance(IBlockSignature* signature, IBlockLayout* layout, const char* privateData) override
    {
        block_detail::call_log log(this->GetKernelServices());
        if (!signature) {
            RunSignatureHook(log, "InitSignature", [this] { InitSignature(); });
            return;
        }
        counted<IBlockSignature> kept(m_signature.get());
        std::string refusal;
        try {
            ReplaceSignature(signature);
            m_layout.reset(layout);
            LoadPrivateData(privateData);
            RunSignatureHook(log, "CheckSignature", [this] { CheckSignature(); });
            return;
        } catch (const IException& e) {
            refusal = TextOrEmpty(e.GetDescription());
        }
        // Handled: the block declares its own signature with the stored
        // values. That is said when what was stored differs from the class's:
        // a block written by hand stores its values alone (no pin), and
        // takes the class's signature with them as meant, without a word
        // unless it names a parameter the block does not have.
        ReplaceSignature(kept.get());
        Signature().Clear();
        if (auto* blockLayout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get()))
            blockLayout->RemoveAllParameterLayouts();
        RunSignatureHook(log, "InitSignature", [this] { InitSignature(); });
        auto* stored = dynamic_cast<IBlockSignatureOperations*>(signature);
        if (!stored || !stored->GetValuesAlone())
            ReportRefusedSignature(refusal.c_str());
        else if (const std::string unknown = UnknownStoredParameters(signature); !unknown.empty())
            ReportRefusedSignature(("the block has no parameter " + unknown).c_str());
        RestoreParameterValues(signature);
    }

    void DoneInstance() override
    {
        block_detail::call_log log(this->GetKernelServices());
        Signature().Clear();
        RunSignatureHook(log, "DoneSignature", [this] { DoneSignature(); });
    }

    IBlockSignature* GetSignature() override { return m_signature.get(); }
    const IBlockSignature* GetSignature() const override { return m_signature.get(); }
    IBlockLayout* GetLayout() override { return m_layout.get(); }
    const IBlockLayout* GetLayout() const override { return m_layout.get(); }
    ISerialize* GetPrivateData() override { return nullptr; }
    const ISerialize* GetPrivateData() const override { return nullptr; }
    IBlockSchedulingInfo* GetSchedulingInfo() override { return m_scheduling.get(); }
    const IBlockSchedulingInfo* GetSchedulingInfo() const override { return m_scheduling.get(); }
    bool GetBlockFlag() override { return m_blockFlag; }

    bool Init(IClock* clock, IEngineServices* engineServices, std::int32_t, std::int32_t) override
    {
        m_clock = clock;
        m_engineServices = engineServices;
        // A run starts without the texts posted before it (while the block
        // was loaded or set): the same text at Init is the run's reason.
        ResetNotifiedMessages();
        if (!NamesMayBeOpened())
            return false;
        return RunLifeHook("Init", [this] { return OnInit(); });
    }
    bool Check() override { return RunLifeHook("Check", [this] { return OnCheck(); }); }
    bool Start() override
    {
        m_started = true;
        m_folding.store(true, std::memory_order_release);
        return RunLifeHook("Start", [this] { return OnStart(); });
    }
    bool Execute() override
    {
        block_detail::call_log log(this->GetKernelServices());
        // Most executions post no text: the sets are only locked when some
        // text may be in them (both are empty while the flag is false).
        const bool hadTexts = m_hasTexts.load(std::memory_order_acquire);
        if (hadTexts) {
            // The texts of the last execution become the previous ones.
            RepeatFilter& texts = *m_texts.made();
            const std::lock_guard lock(texts.lock);
            texts.previous.clear();
            texts.previous.swap(texts.current);
        }
        const bool result =
            RunGuarded(log, "Execute", block_detail::kTraceExecute, true, [this] { return OnExecute(); });
        if (hadTexts || m_hasTexts.load(std::memory_order_acquire)) {
            RepeatFilter& texts = *m_texts.made();
            const std::lock_guard lock(texts.lock);
            texts.previous.clear();
            m_hasTexts.store(!texts.current.empty(), std::memory_order_release);
        }
        return result;
    }
    void Stop() override
    {
        if (!m_started)
            return;
        m_started = false;
        RunLifeHook("Stop", [this] {
            OnStop();
            return true;
        });
        m_folding.store(false, std::memory_order_release);
        PostFoldedCounts();
    }
    void Done() override
    {
        if (m_clock && m_engineServices)
            RunLifeHook("Done", [this] {
                OnDone();
                return true;
            });
        m_clock = nullptr;
        m_engineServices = nullptr;
    }

    bool SetParameterValue(IParameterPinSignature* parameter, IDatatype* value) override;

    // Display hooks with their defaults: a block overrides the ones it needs.
    bool IsOwnerDrawn() override { return m_ownerDrawn; }
    bool HasDisplayWindow() override { return m_displayWindow; }
    bool HasCustomWindow() override { return false; }
    bool GetCustomWindowFlag() override { return m_customWindowFlag; }
    HWND CreateCustomWindow(HWND) override { throw NotOverridden(); }
    void DestroyCustomWindow() override { throw NotOverridden(); }
    bool HasInfoWindow() override { return m_infoWindow; }
    bool GetInfoWindowFlag() override { return m_infoWindowFlag; }
    HWND CreateInfoWindow(HWND) override { throw NotOverridden(); }
    void DestroyInfoWindow() override { throw NotOverridden(); }
    bool GetOwnerDrawnFlag() override { return m_ownerDrawnFlag; }
    SIZE GetDocumentSize() override { return m_documentSize; }
    std::int32_t GetOwnerDrawnValue1() override { return m_ownerDrawnValue1; }
    std::int32_t GetOwnerDrawnValue2() override { return m_ownerDrawnValue2; }
    void OnOwnerDrawnAreaSize(std::int32_t, std::int32_t) override {}
    void OnOwnerDrawnAreaEvent(std::int32_t, std::int32_t, std::int32_t) override {}
    bool InvalidateDrawingResources(std::int32_t) override
    {
        m_drawingResourcesInvalid = true;
        return true;
    }
    void DrawOwnerDrawnArea(BlockCanvas*, const BlockRect&, const BlockRect&, std::int32_t) override {}
    void DrawNCAreas(BlockCanvas* canvas, const BlockRect* areas, std::int32_t count, std::int32_t) override
    {
        if (m_drawingResourcesInvalid || !m_ncBrush) {
            double red = 0, green = 0, blue = 0;
            GetNCAreaColor(red, green, blue);
            m_ncColor = {Channel(red), Channel(green), Channel(blue), 255};
            m_ncBrush = true;
        }
        m_drawingResourcesInvalid = false;
        for (std::int32_t i = 0; i < count; ++i) {
            if (!canvas || !areas)
                throw CLogicExceptionImpl("CBlockImplBase<T>::DrawNCAreas -- FillRect failed\n");
            canvas->rectangle(areas[i], nullptr, m_ncColor);
        }
    }
    bool ReleaseDrawingResources() override
    {
        m_ncBrush = false;
        return true;
    }

    // ---- ICommandTarget, IEventSource, IAlarmTarget ----------------------------
    bool ExecuteCommand(ICommand* command) override;
    void SetEventSourceParent(IEventSource* parent) override { m_eventSourceParent = parent; }
    IEventSource* GetEventSourceParent() override { return m_eventSourceParent; }
    const IEventSource* GetEventSourceParent() const override { return m_eventSourceParent; }
    void OnAlarm(TIME, TIME, std::uint32_t, std::int64_t) override {}
    void OnPeriodicAlarm(TIME, TIME, TIME, std::uint32_t, std::int64_t) override {}

    // ---- Support operations ---------------------------------------------------
    IBlockSignatureOperations& Signature() const
    {
        return *interface_cast<IBlockSignatureOperations>(m_signature.get());
    }

    // ---- The names the block opens ------------------------------------------
    // Why the block may not open `name`, which its pin `pinID` (a parameter or
    // an input) gave, as a name of the kinds (OpenedNameBit mask): the text of
    // the rule that holds while a server serves the block's patch to remote
    // clients; empty when it may. Every opener asks it where it opens the
    // name, whatever fed the pin (sdk/block_files.h); a parameter declared
    // with what it opens (pin_info::opens, a file or folder layout) is asked
    // about by the block base itself, when a value is set and at Init.
    std::string OpenedNameRefusal(const char* pinID, std::uint32_t kinds, const std::string& name)
    {
        return block_detail::OpenedNameRefusal(this, m_signature.get(), pinID, kinds, name);
    }

    IParameterPinSignature* RegisterParameter(const pin_info& info);
    // What the text of a parameter registered otherwise than from a pin_info
    // names that the block opens (pin_info::opens, qev/IOpenedNames.h).
    void DeclareOpenedName(const char* parameterID, EOpenedName kind)
    {
        if (auto* names = dynamic_cast<IOpenedNames*>(&Signature()))
            names->SetOpenedName(parameterID, kind);
    }
    // Removes the parameter with its validators and value-changed functions;
    // the signature's answer (null when there was no such parameter).
    IParameterPinSignature* RemoveParameter(const char* id)
    {
        IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
        if (parameters->Contains(id)) {
            IParameterPinSignature* parameter = parameters->GetItem(id);
            if (ParameterCallbacks* callbacks = m_callbacks.made()) {
                callbacks->changeHandlers.erase(parameter);
                callbacks->validators.erase(parameter);
            }
        }
        return Signature().RemoveParameter(id);
    }
    // Removes the input; an input that activated the block no longer does.
    IInputPinSignature* RemoveInput(const char* id) { return Signature().RemoveInput(id); }
    // A stored value that the block does not keep (a value its check refuses
    // at load, one clamped or replaced by a default, one a device writes
    // back, one a signature declared afresh does not take): one warning that
    // names the block, the parameter, the stored value, the reason and what
    // is used instead. Every path of every block that replaces a stored value
    // tells it through here.
    void ReportReplacedValue(const std::string& parameter, const std::string& stored, const std::string& reason,
                             const std::string& used)
    {
        // A value set (the change's own handler replaces it), not one restored.
        const Refusals* refusals = m_refusals.made();
        const bool set = m_changing > 0 && !(refusals && refusals->restoring);
        const std::string text = block_detail::ReplacedValueText(GetBlockName(), parameter, stored, reason, used, set);
        NotifyMessage(MESSAGE_LEVEL_WARNING, text.c_str());
    }
    void ReportReplacedValue(const std::string& parameter, IDatatype* stored, const std::string& reason,
                             IDatatype* used)
    {
        ReportReplacedValue(parameter, block_detail::QuotedValue(stored), reason, block_detail::QuotedValue(used));
    }
    // The same with the replacement made by `replace` (given the parameter's
    // datatype): a matrix, a point, a value of several fields.
    template <class F>
    void ReplaceStoredValueWith(const char* id, const std::string& reason, F&& replace)
    {
        IDatatype* datatype = GetParameterSignature(id)->GetDatatype();
        const std::string stored = block_detail::QuotedValue(datatype);
        replace(datatype);
        ReportReplacedValue(id, stored, reason, block_detail::QuotedValue(datatype));
        NotifyParameterValueChanged(id, datatype);
    }
    // The stored value of the parameter, of datatype T, refused for the
    // reason given (a check of the block's own at load, a device that took
    // another value): the parameter takes `used` and the warning above tells
    // both values; the parameter's listeners learn the new value.
    template <class T, class V>
    void ReplaceStoredValue(const char* id, const V& used, const std::string& reason)
    {
        T* datatype = GetParameterDatatype<T>(id);
        const std::string stored = block_detail::QuotedValue(datatype);
        datatype->SetValue(used);
        ReportReplacedValue(id, stored, reason, block_detail::QuotedValue(datatype));
        NotifyParameterValueChanged(id, datatype);
    }
    // The signature declared afresh by `declare` with the block's defaults,
    // for a block that refuses its stored signature and does not keep its
    // values: each stored value that the fresh signature does not hold is
    // told as not kept, for the reason given.
    template <class F>
    void DeclareAfreshWithDefaults(const std::string& reason, F&& declare)
    {
        std::vector<std::pair<std::string, std::string>> stored;
        IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
        for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
            IParameterPinSignature* parameter = parameters->GetAt(i);
            stored.emplace_back(parameter->GetID(), block_detail::QuotedValue(parameter->GetDatatype()));
        }
        Signature().Clear();
        if (auto* layout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get()))
            layout->RemoveAllParameterLayouts();
        declare();
        parameters = Signature().GetParameters();
        for (const auto& [id, text] : stored) {
            if (!parameters->Contains(id.c_str()))
                continue;
            const std::string used = block_detail::QuotedValue(parameters->GetItem(id.c_str())->GetDatatype());
            if (used != text)
                ReportReplacedValue(id, text, reason, used);
        }
    }
    // Tells the parameter's listeners that the block changed its value itself.
    void NotifyParameterValueChanged(const char* id, IDatatype* value)
    {
        IParameterPinSignature* parameter = GetParameterSignature(id);
        if (auto* events = dynamic_cast<IPatchModelEvents*>(m_dispatcher))
            events->FireParameterValueChanged(this, parameter, value);
    }
    IInputPinSignature* RegisterInput(const pin_info& info);
    IOutputPinSignature* RegisterOutput(const pin_info& info);
    // The explicit-argument forms: the name and description are the texts of
    // string ids of the module's own string table (empty when it has none).
    // A parameter from its datatype and domain (no domain when both domain
    // ids are empty); the init info and group index go to the signature as
    // given.
    IParameterPinSignature* RegisterParameter(const std::string& id, int nameID, int descriptionID,
                                              const std::string& typeCatalogID, const std::string& typeClassID,
                                              const std::string& domainCatalogID = {},
                                              const std::string& domainClassID = {},
                                              IDatatypeInitInfo* initInfo = nullptr, std::int32_t groupIndex = 0)
    {
        const std::string description = LoadResourceString(descriptionID);
        const std::string name = LoadResourceString(nameID);
        return Signature().AddParameterEx(id.c_str(), name.c_str(), description.c_str(), typeCatalogID.c_str(),
                                          typeClassID.c_str(), domainCatalogID.c_str(), domainClassID.c_str(),
                                          initInfo, groupIndex);
    }
    // An input, required (for initialization and execution alike) or not.
    IInputPinSignature* RegisterInput(const std::string& id, int nameID, int descriptionID,
                                      const std::string& typeCatalogID, const std::string& typeClassID,
                                      bool required = true, bool readWrite = false, std::int32_t groupIndex = 0)
    {
        const std::string description = LoadResourceString(descriptionID);
        const std::string name = LoadResourceString(nameID);
        return Signature().AddInputEx(id.c_str(), name.c_str(), description.c_str(), typeCatalogID.c_str(),
                                      typeClassID.c_str(), required, readWrite, groupIndex);
    }
    // An output from explicit arguments, the texts as above; an output of that
    // id already declared is declared anew.
    IOutputPinSignature* RegisterOutput(const std::string& id, int nameID, int descriptionID,
                                        const std::string& typeCatalogID, const std::string& typeClassID,
                                        const std::string& inPlaceID = {}, const std::string& inheritedID = {},
                                        std::int32_t groupIndex = 0)
    {
        const std::string description = LoadResourceString(descriptionID);
        const std::string name = LoadResourceString(nameID);
        IOutputPinSignature* output =
            Signature().AddOutputEx(id.c_str(), name.c_str(), description.c_str(), typeCatalogID.c_str(),
                                    typeClassID.c_str(), inPlaceID.c_str(), inheritedID.c_str(), groupIndex);
        // The signature keeps no group index of its own for an output.
        output->SetGroupIndex(groupIndex);
        return output;
    }
    // The text of one item of a parameter's combo layout; the item count grows
    // to index + 1 when it is not above the index, the items in between empty.
    // Without a block layout the logic exception, a parameter without a combo
    // layout the cast exception.
    void SetComboItem(const std::string& id, int index, const std::string& text)
    {
        IComboDatatypeLayout* combo = GetComboLayout(id.c_str());
        if (combo->GetItemCount() <= index)
            combo->SetItemCount(index + 1);
        combo->SetItem(index, text.c_str());
    }
    // The same with the text of a string id of the module's own string table.
    void SetComboItem(const std::string& id, int index, int stringID)
    {
        SetComboItem(id, index, LoadResourceString(stringID));
    }

    IInputPinSignature* GetInputSignature(const char* id) const
    {
        return Lookup([&] { return Signature().GetInputs()->GetItem(id); });
    }
    IOutputPinSignature* GetOutputSignature(const char* id) const
    {
        return Lookup([&] { return Signature().GetOutputs()->GetItem(id); });
    }
    // The output, checked to be in place of the input the block declares it
    // on: a stored output that lost or changed its in-place id would have the
    // block write into its input while its readers look at the output.
    IOutputPinSignature* GetInPlaceOutputSignature(const char* id, const char* inputID) const
    {
        IOutputPinSignature* output = GetOutputSignature(id);
        const char* stored = output->HasInPlaceId() ? output->GetInPlaceId() : "";
        if (std::strcmp(stored, inputID) != 0)
            throw CLogicExceptionImpl("The stored output \"%s\" is in place of \"%s\" instead of the input \"%s\"\n",
                                      id, stored, inputID);
        return output;
    }
    IParameterPinSignature* GetParameterSignature(const char* id) const
    {
        return Lookup([&] { return Signature().GetParameters()->GetItem(id); });
    }
    template <class T>
    T* GetParameterDatatype(const char* id) const
    {
        return Lookup([&] { return interface_cast<T>(GetParameterSignature(id)->GetDatatype()); });
    }
    template <class T>
    T* GetInputDatatype(const char* id) const
    {
        return Lookup([&] { return interface_cast<T>(GetInputSignature(id)->GetDatatype()); });
    }
    template <class T>
    T* GetOutputDatatype(const char* id) const
    {
        return Lookup([&] { return interface_cast<T>(GetOutputSignature(id)->GetDatatype()); });
    }

    // The output's pin signature, or null when the block has none of that id;
    // failures of the look-up also answer null.
    IOutputPinSignature* FindOutputSignature(const char* id) const
    {
        try {
            IPinSignatureCollection<IOutputPinSignature>* outputs = Signature().GetOutputs();
            return outputs->Contains(id) ? outputs->GetItem(id) : nullptr;
        } catch (const IException&) {
        } catch (const std::exception&) {
        }
        return nullptr;
    }
    // The output's datatype as a T, or null when the output is missing or its
    // datatype is not a T.
    template <class T>
    T* FindOutputDatatype(const char* id) const
    {
        IOutputPinSignature* output = FindOutputSignature(id);
        return output ? dynamic_cast<T*>(output->GetDatatype()) : nullptr;
    }

    IDatatypeLayout* GetParameterLayout(const char* id) const { return LayoutOperations().GetParameterLayout(id); }
    IComboDatatypeLayout* GetComboLayout(const char* id) const { return TypedLayout<IComboDatatypeLayout>(id); }
    IFilenameDatatypeLayout* GetFilenameLayout(const char* id) const
    {
        return TypedLayout<IFilenameDatatypeLayout>(id);
    }
    IFoldernameDatatypeLayout* GetFoldernameLayout(const char* id) const
    {
        return TypedLayout<IFoldernameDatatypeLayout>(id);
    }
    IDatatypeSelectorComboLayout* GetDatatypeSelectorComboLayout(const char* id) const
    {
        return TypedLayout<IDatatypeSelectorComboLayout>(id);
    }

    // Gives the layout the module's bitmap resource.
    void SetBlockBitmap(std::uint32_t resourceID)
    {
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get());
        if (!layout)
            return;
        // The layout takes a picture of its own (or shares one it knows) from
        // the module's decoded picture, which is never changed.
        const std::shared_ptr<const HBITMAP__> shown = ShareModuleBitmap(nullptr, resourceID);
        layout->SetBitmap(const_cast<HBITMAP>(shown.get()));
    }

    // The value of the standard parameter "kernel::log_level", read afresh at
    // every call, without a lock: every Execute reads it. The typed view of the
    // parameter's datatype is kept between calls (two dynamic casts would cost
    // more than the rest of an Execute) and taken again, under the lock, when
    // the signature or the parameter's datatype object changes.
    // While the signature holds the level as a plain value (nobody has asked
    // for the parameter), that value is read and no parameter or view is made.
    std::int32_t GetLogLevel() const
    {
        std::int32_t level = 0;
        const CBlockSignatureImpl* holder = m_logLevelHolder.load(std::memory_order_acquire);
        if (holder && block_detail::HeldLogLevel(holder, level))
            return level;
        const LogLevelView* view = m_logLevelView.load(std::memory_order_acquire);
        if (view && view->parameter->GetDatatype() == view->datatype.get())
            return view->value->GetValue();
        for (;;) {
            if ((view = TakeLogLevelView()))
                return view->value->GetValue();
            holder = m_logLevelHolder.load(std::memory_order_acquire);
            if (holder && block_detail::HeldLogLevel(holder, level))
                return level;
        }
    }
    bool IsRunning() const { return m_scheduling && m_scheduling->GetRunState() != 0; }
    // Whether the engine running the block was asked to stop (see
    // IBlockSchedulingInfo::IsStopRequested); false without one.
    bool IsStopRequested() const { return m_scheduling && m_scheduling->IsStopRequested(); }
    // The patch has come to its end (IBlockSchedulingInfo::RequestPatchEnd).
    void RequestPatchEnd()
    {
        if (m_scheduling)
            m_scheduling->RequestPatchEnd();
    }
    bool IsStopped() const { return !IsRunning(); }

    void NotifyMessage(std::int32_t level, const char* text);
    // The block lost what the run needs of it and goes on without it (see
    // IEngineRunReport): the run counts the text as an error of the block,
    // whatever the level its message was posted at. Nothing outside a run.
    void ReportRunFailure(const char* text)
    {
        if (auto* report = dynamic_cast<IEngineRunReport*>(m_engineServices))
            report->ReportRunFailure(this, text);
    }
    void NotifyDebug(const char* format, ...) QEV_PRINTF_FORMAT(2, 3);
    void NotifyWarning(const char* format, ...) QEV_PRINTF_FORMAT(2, 3);
    void NotifyError(const char* format, ...) QEV_PRINTF_FORMAT(2, 3);
    void NotifyCritical(const char* format, ...) QEV_PRINTF_FORMAT(2, 3);
    // The same as NotifyCritical, under the name catalog blocks use.
    void NotifyCriticalError(const char* format, ...) QEV_PRINTF_FORMAT(2, 3);
    void ResetNotifiedMessages()
    {
        RepeatFilter* texts = m_texts.made();
        if (!texts)
            return;
        const std::lock_guard lock(texts->lock);
        texts->current.clear();
        texts->previous.clear();
    }
    // Switches the repeat filter; a change of setting forgets the texts posted
    // so far.
    void EnableRepeatFilter(bool enable)
    {
        RepeatFilter& texts = m_texts.get();
        const std::lock_guard lock(texts.lock);
        if (m_messageFilter == enable)
            return;
        texts.current.clear();
        texts.previous.clear();
        m_messageFilter = enable;
    }
    void EnableMessageFilter() { EnableRepeatFilter(true); }
    // The block's label in its patch, else "<catalog id>::<class id>".
    std::string GetBlockName() const;
    void NotifyBitmapChanged()
    {
        if (auto* events = dynamic_cast<IPatchModelEvents*>(m_dispatcher))
            events->FireBitmapChanged(const_cast<CBlockImplBase*>(this), m_layout.get());
    }
    void FireSignatureChanged()
    {
        if (auto* events = dynamic_cast<IPatchModelEvents*>(m_dispatcher))
            events->FireBlockSignatureChanged(this, m_signature.get());
    }

protected:
    // ---- Hooks ----------------------------------------------------------------
    virtual void InitSignature() {}
    virtual void DoneSignature() {}
    virtual void CheckSignature() {}
    // Replaces the block's signature and layout by new ones that copy everything
    // the given signature and layout describe.
    virtual void UpdateSignature(IBlockSignature* signature, IBlockLayout* layout, const char* privateData);
    virtual void LoadPrivateData(const char* text)
    {
        if (ISerialize* data = GetPrivateData())
            data->UnserializeFromText(text);
    }
    // Gives the block's user parameters the values of the stored signature's
    // parameters of the same id and class (triggers excepted).
    virtual void RestoreParameterValues(IBlockSignature* stored);
    // The stored parameters that the signature declared now lacks, quoted
    // and joined by ", "; empty when it has them all.
    std::string UnknownStoredParameters(IBlockSignature* stored);
    // What an OnChangingParameter answers to refuse a value with the reason
    // (false): a stored value restored into a signature declared afresh is
    // then told not kept for that reason.
    bool RefuseValue(std::string reason)
    {
        m_refusals.get().reason = std::move(reason);
        return false;
    }
    virtual bool OnChangingParameter(const std::string&, IDatatype*) { return true; }
    virtual bool OnChangingParameter(IParameterPinSignature* parameter, IDatatype* value)
    {
        return OnChangingParameter(std::string(parameter->GetID()), value);
    }
    virtual void OnChangedParameter(const std::string&) {}
    virtual void OnChangedParameter(IParameterPinSignature* parameter)
    {
        OnChangedParameter(std::string(parameter->GetID()));
    }
    virtual ISerialize* CreatePrivateData() { return nullptr; }
    virtual void DestroyPrivateData() {}
    // The fill colour of the non-client areas, channels in 0..1.
    virtual void GetNCAreaColor(double& red, double& green, double& blue)
    {
        red = m_ncRed;
        green = m_ncGreen;
        blue = m_ncBlue;
    }
    virtual bool OnInit() { return true; }
    virtual bool OnCheck() { return true; }
    virtual bool OnStart() { return true; }
    virtual bool OnExecute() { return true; }
    virtual void OnStop() {}
    virtual void OnDone() {}

    IClock* GetClock() const { return m_clock; }
    IEngineServices* GetEngineServices() const { return m_engineServices; }
    // The current time of the clock handed to Init; 0 outside Init ... Done.
    TIME Now() const { return m_clock ? m_clock->GetTime() : 0; }
    // The time of the engine's pass, which the engine reads from its clock
    // once for all the blocks it executes; the clock's time without an engine.
    TIME PassTime() const { return m_engineServices ? m_engineServices->GetCurrentTime() : Now(); }
    // Stamps a value that the block has just written with the pass's time:
    // the output has a new value.
    void Stamp(IDatatype* datatype) const { datatype->SetCreationTime(PassTime()); }
    IEventDispatcher* GetEventDispatcher() const { return m_dispatcher; }
    bool IsStarted() const { return m_started; }

    // Traits that derived blocks set in their constructors.
    bool m_blockFlag = false;
    bool m_displayWindow = true;
    bool m_customWindowFlag = false;
    bool m_infoWindow = false;
    bool m_infoWindowFlag = false;
    bool m_ownerDrawn = false;
    bool m_ownerDrawnFlag = true;
    std::int32_t m_ownerDrawnValue1 = 0;
    std::int32_t m_ownerDrawnValue2 = 0;
    SIZE m_documentSize;
    double m_ncRed = 0;
    double m_ncGreen = 0;
    double m_ncBlue = 0;

private:
    static CLogicExceptionImpl NotOverridden()
    {
        return CLogicExceptionImpl("Method has not been overriden inderived classes.\n");
    }
    static std::uint8_t Channel(double value)
    {
        const double scaled = value * 255.0;
        return static_cast<std::uint8_t>(scaled < 0 ? 0 : scaled > 255 ? 255 : scaled);
    }

    // The log level, or the default when the parameter cannot be read.
    std::int32_t TraceLevel() const
    {
        try {
            return GetLogLevel();
        } catch (const IException&) {
            return 2;
        }
    }
    // The level's test inline, the text made apart: every Execute passes here
    // twice and almost never logs.
    void Trace(block_detail::call_log& log, std::int32_t logLevel, std::int32_t threshold, const char* method,
               const char* phase)
    {
        if (logLevel > threshold) [[unlikely]]
            TraceCall(log, method, phase);
    }
    [[gnu::noinline, gnu::cold]] void TraceCall(block_detail::call_log& log, const char* method, const char* phase)
    {
        log.info("Block " + GetBlockName() + ": method " + method + " " + phase + "\n");
    }
    // The message alone: the kernel's log takes it as it takes the block's
    // own, after them (a line of the call log too said it twice, before the
    // block's reason).
    void ReportMethodError(block_detail::call_log&, std::int32_t, const char* method)
    {
        const std::string text = "Block " + GetBlockName() + ": error in method " + method + "\n";
        NotifyMessage(MESSAGE_LEVEL_ERROR, text.c_str());
    }
    // A stored signature the block refused (an earlier version's, one that
    // lost an in-place id): what it does then, posted once as a warning.
    void ReportRefusedSignature(const char* reason)
    {
        const std::string text = block_detail::RefusedSignatureText(GetBlockName(), reason);
        NotifyMessage(MESSAGE_LEVEL_WARNING, text.c_str());
    }
    void ReportUnhandled(block_detail::call_log& log, const std::string& type, const char* method,
                         const char* message)
    {
        const std::string text = block_detail::UnhandledExceptionText(GetBlockName(), type, method, message);
        if (TraceLevel() > 0)
            log.error(text);
        NotifyMessage(MESSAGE_LEVEL_CRITICAL_ERROR, text.c_str());
    }
    // An allocation refused in a hook: the block named, the call failed. The
    // report itself needs memory; where even that is refused, the standard
    // error gets a text made without any.
    [[gnu::noinline, gnu::cold]] void ReportOutOfMemory(block_detail::call_log& log, const char* method) noexcept
    {
        try {
            const std::string text = block_detail::OutOfMemoryText(GetBlockName(), method);
            log.error(text);
            NotifyMessage(MESSAGE_LEVEL_ERROR, text.c_str());
        } catch (...) {
            std::fputs("A block: the memory ran out in method ", stderr);
            std::fputs(method, stderr);
            std::fputs(": an allocation of the block was refused\n", stderr);
        }
    }

    // Runs a hook under the guards; every exception becomes false. Those of
    // neither family (a block's own type, a foreign library's) are reported
    // with their type's name and no message.
    // A report that runs out of memory itself is the out-of-memory report.
    void ReportUnhandledNoThrow(block_detail::call_log& log, const std::string& type, const char* method,
                                const char* message) noexcept
    {
        try {
            ReportUnhandled(log, type, method, message);
        } catch (...) {
            ReportOutOfMemory(log, method);
        }
    }
    template <class F>
    bool RunGuarded(block_detail::call_log& log, const char* method, std::int32_t threshold, bool reportFalse,
                    F&& hook)
    {
        const std::int32_t logLevel = TraceLevel();
        try {
            Trace(log, logLevel, threshold, method, "starting");
            const bool result = hook();
            if (!result && reportFalse)
                ReportMethodError(log, logLevel, method);
            Trace(log, logLevel, threshold, method, "returned");
            return result;
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(log, method);
            return false;
        } catch (const IException& e) {
            ReportUnhandledNoThrow(log, "Qev::IException", method, e.GetDescription());
        } catch (const std::exception& e) {
            ReportUnhandledNoThrow(log, "std::exception", method, e.what());
        } catch (abi::__forced_unwind&) {
            throw;  // a thread being cancelled goes on unwinding
        } catch (...) {
            ReportUnhandledNoThrow(log, block_detail::CurrentExceptionType(), method, "");
        }
        return false;
    }
    // Every parameter that opens something names what the block may open: a
    // name that the server's rule refuses (a value set while the patch was
    // not served, or the patch's own) fails Init, with the rule.
    bool NamesMayBeOpened()
    {
        IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
        for (std::int32_t i = 0; parameters && i < parameters->GetCount(); ++i) {
            IParameterPinSignature* parameter = parameters->GetAt(i);
            const auto* text = dynamic_cast<const IString*>(parameter->GetDatatype());
            const char* value = text ? text->GetValue() : nullptr;
            if (!value || !*value)
                continue;
            const char* id = parameter->GetID() ? parameter->GetID() : "";
            const std::string refusal =
                OpenedNameRefusal(id, block_detail::OpenedNamesOfParameter(this, id), value);
            if (refusal.empty())
                continue;
            const std::string message =
                "Block " + GetBlockName() + ": parameter \"" + id + "\" is not opened: " + refusal + "\n";
            NotifyMessage(MESSAGE_LEVEL_ERROR, message.c_str());
            return false;
        }
        return true;
    }
    template <class F>
    bool RunLifeHook(const char* method, F&& hook)
    {
        block_detail::call_log log(this->GetKernelServices());
        const bool result = RunGuarded(log, method, block_detail::kTraceLife, true, static_cast<F&&>(hook));
        ResetNotifiedMessages();
        return result;
    }
    // Signature hooks are traced, not guarded.
    template <class F>
    void RunSignatureHook(block_detail::call_log& log, const char* method, F&& hook)
    {
        const std::int32_t logLevel = TraceLevel();
        Trace(log, logLevel, block_detail::kTraceSignature, method, "starting");
        const block_detail::call_record record(this->GetKernelServices(), this, method);
        hook();
        Trace(log, logLevel, block_detail::kTraceSignature, method, "returned");
    }
    // Every change of the signature object goes through here, so that the
    // cached view of the log level never outlives the signature it came from.
    void ReplaceSignature(IBlockSignature* signature)
    {
        {
            const std::lock_guard lock(m_logLevelMutex);
            m_logLevelHolder.store(nullptr, std::memory_order_release);
            m_logLevelView.store(nullptr, std::memory_order_release);
            m_logLevelViews.reset();
        }
        m_signature.reset(signature);
    }

    template <class F>
    static auto Lookup(F&& f)
    {
        return RethrowStdExceptions(static_cast<F&&>(f));
    }
    IBlockLayoutOperations& LayoutOperations() const
    {
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get());
        if (!layout)
            throw CLogicExceptionImpl();
        return *layout;
    }
    template <class T>
    T* TypedLayout(const char* id) const
    {
        return interface_cast<T>(LayoutOperations().GetParameterLayout(id));
    }
    void NotifyFormatted(std::int32_t level, const char* format, std::va_list args)
    {
        const std::string text = block_detail::Format512(format, args);
        NotifyMessage(level, text.c_str());
    }
    bool ApplyBlockLayoutAction(IBlockLayoutActionCommand& command);
    bool HasAnyParameterCallbacks() const
    {
        const ParameterCallbacks* callbacks = m_callbacks.made();
        return callbacks && (!callbacks->changeHandlers.empty() || !callbacks->validators.empty());
    }

    IEventDispatcher* m_dispatcher = nullptr;
    IEventSource* m_eventSourceParent = nullptr;
    // The repeat filter and its two text sets: the engine's threads and the
    // threads of device blocks post through them at the same time. Made with
    // the first text a block posts (or a change of the filter's setting); most
    // blocks post none.
    struct RepeatFilter {
        std::mutex lock;
        std::set<std::string> current;
        std::set<std::string> previous;
        // The kinds of texts folded while the block runs (kFoldSeconds).
        struct Fold {
            std::int64_t saidAt = 0;  // steady clock, nanoseconds: the window's start
            int said = 0;             // posted in the window
            bool folding = false;     // the kind has been folded before
            std::int64_t more = 0;    // counted since
            std::int32_t level = 0;
            std::string last;
        };
        std::map<std::string, Fold> folds;
    };
    // From Start to Stop: the texts posted are folded.
    std::atomic<bool> m_folding{false};
    // The fold's decision for a text posted while the block runs: the text to
    // post (the text itself, or it with the count of those folded), or none.
    std::optional<std::string> FoldWhileRunning(RepeatFilter& texts, std::int32_t level, const std::string& message);
    void PostFoldedCounts() noexcept;
    detail::owned_on_first_use<RepeatFilter> m_texts;
    std::atomic<bool> m_hasTexts{false};  // set under the lock when a text is kept
    bool m_messageFilter = true;  // under the filter's lock
    // The log level's typed view (see GetLogLevel); the datatype is held so that
    // its address cannot be taken by another object while it is viewed. The
    // signature makes its log level parameter once, so the parameter is kept
    // with the view. Every view taken stays until the signature changes, so
    // that a reader without the lock never meets a freed one; the newest is the
    // one read. While the signature holds the value itself, the holder is kept
    // instead of a view.
    struct LogLevelView {
        IParameterPinSignature* parameter;
        counted<IDatatype> datatype;
        IInt* value;
        std::unique_ptr<const LogLevelView> older;
    };
    // Null while the signature holds the level itself: the holder is kept then.
    const LogLevelView* TakeLogLevelView() const
    {
        const std::lock_guard lock(m_logLevelMutex);
        if (const CBlockSignatureImpl* holder = block_detail::LogLevelHolder(m_signature.get())) {
            m_logLevelHolder.store(holder, std::memory_order_release);
            return nullptr;
        }
        m_logLevelHolder.store(nullptr, std::memory_order_release);
        IParameterPinSignature* parameter =
            interface_cast<IBlockSignatureOperations>(m_signature.get())->GetLogLevelParameter();
        IDatatype* datatype = parameter->GetDatatype();
        IInt* value = interface_cast<IInt>(datatype);
        auto view = std::make_unique<LogLevelView>(LogLevelView{parameter, {}, value, std::move(m_logLevelViews)});
        view->datatype.reset(datatype);
        m_logLevelViews = std::move(view);
        m_logLevelView.store(m_logLevelViews.get(), std::memory_order_release);
        return m_logLevelViews.get();
    }
    // Taken when the signature changes and when a view is first made: a lock
    // of one byte, not the 40 of a std::mutex, in every block.
    mutable detail::compact_spin_mutex m_logLevelMutex;
    mutable std::unique_ptr<const LogLevelView> m_logLevelViews;  // the newest and, through it, the older ones
    mutable std::atomic<const LogLevelView*> m_logLevelView{nullptr};
    mutable std::atomic<const CBlockSignatureImpl*> m_logLevelHolder{nullptr};
    counted<IBlockSignature> m_signature;
    counted<IBlockLayout> m_layout;
    counted<IBlockSchedulingInfo> m_scheduling;
    IClock* m_clock = nullptr;
    IEngineServices* m_engineServices = nullptr;
    bool m_started = false;
    tqc::draw::Rgba8 m_ncColor;
    bool m_ncBrush = false;
    bool m_drawingResourcesInvalid = false;
    // The change handlers and validators of parameters, made with the first
    // one a block declares.
    struct ParameterCallbacks {
        std::map<IParameterPinSignature*, std::vector<change_handler>> changeHandlers;
        std::map<IParameterPinSignature*, std::vector<validator>> validators;
    };
    detail::owned_on_first_use<ParameterCallbacks> m_callbacks;
    // The reason of the last refusal of a change (RefuseValue), whether the
    // change is a stored value restored, and the warnings posted while it is,
    // held until it is known whether the block kept it. Made with the first
    // refusal with a reason or the first restore; most blocks have neither.
    struct Refusals {
        std::string reason;
        bool restoring = false;
        std::vector<std::string> held;
    };
    detail::owned_on_first_use<Refusals> m_refusals;
    // Inside the handler of a change (OnChangedParameter).
    std::int32_t m_changing = 0;
};

// ---- Parameter changes ------------------------------------------------------

template <class I>
bool CBlockImplBase<I>::SetParameterValue(IParameterPinSignature* parameter, IDatatype* value)
{
    if (!parameter || !value)
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    block_detail::call_log log(this->GetKernelServices());
    if (Refusals* refusals = m_refusals.made())
        refusals->reason.clear();
    const bool running = IsRunning();
    if (running ? !parameter->IsRunTime() : !parameter->IsDesignTime())
        return false;
    IDatatype* datatype = parameter->GetDatatype();
    if (parameter->GetRemoveDuplicates() && datatype->IsEqual(value))
        return true;

    IDatatypeInitInfo* current = datatype->GetInitInfo();
    IDatatypeInitInfo* proposed = value->GetInitInfo();
    const bool initInfoChanges = (current || proposed) && (!current || !proposed || !current->IsEqual(proposed));
    if (initInfoChanges && !(running ? parameter->IsRunTimeInitInfo() : parameter->IsDesignTimeInitInfo()))
        return false;
    // A "no limit" of a parameter that declares what it becomes is replaced
    // by it (qev/IParameterBounds.h), and said; a number past the declared
    // largest is refused, as its domain refuses it.
    counted<IDatatype> bounded;
    if (const std::optional<ParameterBound> bound = DeclaredBoundOf(&Signature(), parameter->GetID()))
        if (const std::optional<double> given = NumberOf(value)) {
            if (!bound->IsNoLimit(*given) && !(*given <= bound->largest))
                return false;
            if (const std::optional<double> kept = ReplacedByBound(*bound, *given)) {
                bounded.reset(NewDatatypeOfClass(this->GetKernelServices(), value->GetClass(), value->GetInitInfo()));
                bounded->CopyFrom(value);
                SetNumber(bounded.get(), *kept);
                NotifyMessage(MESSAGE_LEVEL_WARNING,
                              block_detail::BoundedValueText(GetBlockName(), parameter->GetID(), block_detail::QuotedValue(value),
                                                             BoundReason(*bound, *given), block_detail::QuotedValue(bounded.get()))
                                  .c_str());
                value = bounded.get();
            }
        }
    // The proposed value must lie in the domain.
    if (IDatatypeDomain* domain = parameter->GetDomain(); domain && !DomainAdmits(*domain, value))
        return false;
    // A name the block would open must be one it may open.
    if (const auto* text = dynamic_cast<const IString*>(value); text && text->GetValue() && *text->GetValue()) {
        const char* id = parameter->GetID() ? parameter->GetID() : "";
        std::string refusal = OpenedNameRefusal(id, block_detail::OpenedNamesOfParameter(this, id), text->GetValue());
        if (!refusal.empty()) {
            Refusals& refusals = m_refusals.get();
            if (!refusals.restoring)
                NotifyMessage(MESSAGE_LEVEL_WARNING, ("Block " + GetBlockName() + ": the value " +
                                                      block_detail::QuotedValue(value) + " of parameter \"" + id +
                                                      "\" is refused (" + refusal + ")\n")
                                                         .c_str());
            refusals.reason = std::move(refusal);
            return false;
        }
    }

    const auto assign = [&] {
        if (initInfoChanges) {
            datatype->Done();
            datatype->Init(proposed);
        }
        datatype->CopyFrom(value);
        CopyTimesAndReliability(datatype, value);
    };

    if (HasAnyParameterCallbacks()) {
        ParameterCallbacks& callbacks = *m_callbacks.made();
        if (const auto found = callbacks.validators.find(parameter); found != callbacks.validators.end())
            for (const validator& accepts : found->second)
                if (!accepts(value, datatype))
                    return false;
        counted<IDatatype> previous(NewDatatypeOfClass(this->GetKernelServices(), datatype->GetClass(), datatype->GetInitInfo()));
        previous->Swap(datatype);
        CopyTimesAndReliability(previous.get(), datatype);
        assign();
        if (const auto found = callbacks.changeHandlers.find(parameter); found != callbacks.changeHandlers.end())
            for (const change_handler& changed : found->second)
                changed(datatype, previous.get());
        return true;
    }

    const std::int32_t logLevel = TraceLevel();
    Trace(log, logLevel, block_detail::kTraceParameters, "OnChangingParameter", "starting");
    const bool accepted = OnChangingParameter(parameter, value);
    Trace(log, logLevel, block_detail::kTraceParameters, "OnChangingParameter", "returned");
    if (!accepted) {
        // A set refused with its reason says it; a stored value restored says
        // it in the warning of a value not kept.
        const Refusals* refusals = m_refusals.made();
        if (refusals && !refusals->reason.empty() && !refusals->restoring)
            NotifyMessage(MESSAGE_LEVEL_WARNING, ("Block " + GetBlockName() + ": the value " +
                                                  block_detail::QuotedValue(value) + " of parameter \"" +
                                                  parameter->GetID() + "\" is refused (" + refusals->reason + ")\n")
                                                     .c_str());
        return false;
    }
    assign();
    Trace(log, logLevel, block_detail::kTraceParameters, "OnChangedParameter", "starting");
    {
        struct Changing {
            std::int32_t& depth;
            ~Changing() { --depth; }
        } changing{++m_changing};
        OnChangedParameter(parameter);
    }
    Trace(log, logLevel, block_detail::kTraceParameters, "OnChangedParameter", "returned");
    return true;
}

template <class I>
std::string CBlockImplBase<I>::UnknownStoredParameters(IBlockSignature* stored)
{
    std::string unknown;
    auto* storedSignature = dynamic_cast<IBlockSignatureOperations*>(stored);
    if (!storedSignature)
        return unknown;
    IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
    IPinSignatureCollection<IParameterPinSignature>* storedParameters = storedSignature->GetParameters();
    for (std::int32_t i = 0; i < storedParameters->GetCount(); ++i) {
        const char* id = storedParameters->GetAt(i)->GetID();
        if (!parameters->Contains(id ? id : ""))
            unknown += (unknown.empty() ? "\"" : ", \"") + std::string(id ? id : "") + "\"";
    }
    return unknown;
}

template <class I>
void CBlockImplBase<I>::RestoreParameterValues(IBlockSignature* stored)
{
    auto* storedSignature = dynamic_cast<IBlockSignatureOperations*>(stored);
    if (!storedSignature)
        return;
    IKernelServices* services = this->GetKernelServices();
    IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
    IPinSignatureCollection<IParameterPinSignature>* storedParameters = storedSignature->GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i) {
        IParameterPinSignature* parameter = parameters->GetAt(i);
        if (!storedParameters->Contains(parameter->GetID()))
            continue;
        IParameterPinSignature* old = storedParameters->GetItem(parameter->GetID());
        const IObjectClass* oldClass = old->GetDatatypeClass();
        if (CatalogIDOf(services, oldClass) == "kernel" && oldClass && std::strcmp(oldClass->GetID(), "trigger") == 0)
            continue;
        IDatatype* value = old->GetDatatype();
        if (!value)
            continue;
        if (!SameClass(services, oldClass, parameter->GetDatatypeClass())) {
            ReportReplacedValue(parameter->GetID(), value, "a value of another class than the parameter's",
                                parameter->GetDatatype());
            continue;
        }
        IDatatypeDomain* domain = parameter->GetDomain();
        std::string refusal = domain && !DomainAdmits(*domain, value) ? "outside the parameter's domain"
                              : !parameter->IsDesignTime()         ? "the parameter is not set outside a run"
                                                                   : "refused by the block";
        bool kept = false;
        Refusals& refusals = m_refusals.get();
        refusals.held.clear();
        try {
            refusals.restoring = true;
            kept = SetParameterValue(parameter, value);
            refusals.restoring = false;
        } catch (const IException& e) {
            refusals.restoring = false;
            refusal = TextOrEmpty(e.GetDescription());
            while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r'))
                refusal.pop_back();
        }
        // The warnings that the block posted while it took the value: said
        // as they are when it kept it, its reason when it did not.
        std::vector<std::string> held;
        held.swap(refusals.held);
        if (kept) {
            for (const std::string& text : held)
                NotifyMessage(MESSAGE_LEVEL_WARNING, text.c_str());
            continue;
        }
        std::string& reason = refusals.reason;
        if (reason.empty() && !held.empty()) {
            for (std::string text : held) {
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
                    text.pop_back();
                reason += (reason.empty() ? "" : "; ") + text;
            }
        }
        ReportReplacedValue(parameter->GetID(), value, reason.empty() ? refusal : reason,
                            parameter->GetDatatype());
    }
}

template <class I>
void CBlockImplBase<I>::UpdateSignature(IBlockSignature* signature, IBlockLayout* layout, const char* privateData)
{
    IKernelServices* services = this->GetKernelServices();
    counted<IBlockSignature> freshSignature(services->CreateBlockSignature(this));
    counted<IBlockLayout> freshLayout(services->CreateBlockLayout(this));
    auto& from = *interface_cast<IBlockSignatureOperations>(signature);
    auto& to = *interface_cast<IBlockSignatureOperations>(freshSignature.get());
    auto* fromLayout = dynamic_cast<IBlockLayoutOperations*>(layout);
    auto* toLayout = dynamic_cast<IBlockLayoutOperations*>(freshLayout.get());
    const auto catalogOf = [services](const IObjectClass* objectClass) { return CatalogIDOf(services, objectClass); };

    for (std::int32_t i = 0; i < from.GetInputs()->GetCount(); ++i) {
        IInputPinSignature* input = from.GetInputs()->GetAt(i);
        IObjectClass* datatypeClass = input->GetDatatypeClass();
        IInputPinSignature* copy = to.AddInputEx(
            input->GetID(), input->GetName(), input->GetDescription(), catalogOf(datatypeClass).c_str(),
            datatypeClass ? datatypeClass->GetID() : "", input->IsRequiredForInitialization(),
            input->IsRequiredForExecution(), input->IsReadWrite(), input->GetGroupIndex());
        copy->GetRequiredInterfaces()->AddAll(input->GetRequiredInterfaces());
    }
    for (std::int32_t i = 0; i < from.GetOutputs()->GetCount(); ++i) {
        IOutputPinSignature* output = from.GetOutputs()->GetAt(i);
        IObjectClass* datatypeClass = output->GetDatatypeClass();
        to.AddOutputEx(output->GetID(), output->GetName(), output->GetDescription(),
                       catalogOf(datatypeClass).c_str(), datatypeClass ? datatypeClass->GetID() : "",
                       output->GetInPlaceId(), output->GetInheritedId(), output->GetGroupIndex());
    }
    for (std::int32_t i = 0; i < from.GetParameters()->GetCount(); ++i) {
        IParameterPinSignature* parameter = from.GetParameters()->GetAt(i);
        IObjectClass* datatypeClass = parameter->GetDatatypeClass();
        IDatatypeDomain* domain = parameter->GetDomain();
        const IObjectClass* domainClass = domain ? domain->GetClass() : nullptr;
        IDatatype* value = parameter->GetDatatype();
        IParameterPinSignature* copy = to.AddParameterEx(
            parameter->GetID(), parameter->GetName(), parameter->GetDescription(), catalogOf(datatypeClass).c_str(),
            datatypeClass ? datatypeClass->GetID() : "", catalogOf(domainClass).c_str(),
            domainClass ? domainClass->GetID() : "", value ? value->GetInitInfo() : nullptr,
            parameter->GetGroupIndex());
        copy->SetEnabled(parameter->IsEnabled());
        copy->SetDesignTime(parameter->IsDesignTime());
        copy->SetRunTime(parameter->IsRunTime());
        copy->SetDesignTimeInitInfo(parameter->IsDesignTimeInitInfo());
        copy->SetRunTimeInitInfo(parameter->IsRunTimeInitInfo());
        if (value && copy->GetDatatype()) {
            copy->GetDatatype()->CopyFrom(value);
            CopyTimesAndReliability(copy->GetDatatype(), value);
        }
        if (domain && copy->GetDomain())
            copy->GetDomain()->CopyFrom(domain);
        if (!fromLayout || !toLayout)
            continue;
        if (IDatatypeLayout* parameterLayout = fromLayout->GetParameterLayout(parameter->GetID())) {
            const IObjectClass* layoutClass = parameterLayout->GetClass();
            IDatatypeLayout* layoutCopy = toLayout->CreateParameterLayout(
                parameter->GetID(), catalogOf(layoutClass).c_str(), layoutClass ? layoutClass->GetID() : "");
            if (layoutCopy)
                layoutCopy->CopyFrom(parameterLayout);
        }
        toLayout->SetParameterFlag(parameter->GetID(), fromLayout->GetParameterFlag(parameter->GetID()));
    }
    LoadPrivateData(privateData);
    Signature().Clear();
    if (auto* ownLayout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get()))
        ownLayout->RemoveAllParameterLayouts();
    ReplaceSignature(freshSignature.get());
    m_layout = freshLayout;
}

// ---- Commands ---------------------------------------------------------------

template <class I>
bool CBlockImplBase<I>::ExecuteCommand(ICommand* command)
{
    if (!command)
        return false;
    const std::int32_t type = command->GetCommandType();
    if (type != COMMAND_SET_PARAMETER && type != COMMAND_BLOCK_LAYOUT_ACTION)
        return false;
    // A command of the wrong interface is reported like any failure of it.
    try {
        if (type == COMMAND_SET_PARAMETER) {
            ISetParamCommand* setParameter = interface_cast<ISetParamCommand>(command);
            return SetParameterValue(setParameter->GetParameterSignature(), setParameter->GetValue());
        }
        return ApplyBlockLayoutAction(*interface_cast<IBlockLayoutActionCommand>(command));
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_WARNING, e.GetDescription());
        return false;
    }
}

template <class I>
bool CBlockImplBase<I>::ApplyBlockLayoutAction(IBlockLayoutActionCommand& command)
{
    switch (command.GetAction()) {
    case 0:
        return HasCustomWindow();
    case 1:
        return GetCustomWindowFlag();
    case 2:
        command.SetWindow(CreateCustomWindow(command.GetWindow()));
        return command.GetWindow() != nullptr;
    case 3:
        DestroyCustomWindow();
        return true;
    case 4:
        return HasInfoWindow();
    case 5:
        return GetInfoWindowFlag();
    case 6:
        return HasDisplayWindow();
    case 7:
        command.SetWindow(CreateInfoWindow(command.GetWindow()));
        return command.GetWindow() != nullptr;
    case 8:
        DestroyInfoWindow();
        return true;
    case 9:
        return IsOwnerDrawn();
    case 10:
        command.SetDocumentSize(GetDocumentSize());
        return true;
    case 12:
        return InvalidateDrawingResources(command.GetValue());
    case 13:
        DrawOwnerDrawnArea(command.GetCanvas(), command.GetRect1(), command.GetRect2(), command.GetAreaIndex());
        return true;
    case 14:
        ReleaseDrawingResources();
        return true;
    default:
        return false;
    }
}

// ---- Declarations from pin descriptions -------------------------------------

template <class I>
IParameterPinSignature* CBlockImplBase<I>::RegisterParameter(const pin_info& declared)
{
    // A declared bound is also the domain's upper bound, unless the domain
    // declares a lower one.
    std::optional<pin_info> bounded;
    if (declared.get_bound().quantity != BOUNDED_NOTHING)
        bounded = block_detail::WithBoundInDomain(declared);
    const pin_info& info = bounded ? *bounded : declared;
    IParameterPinSignature* parameter = Signature().AddParameterEx(
        info.get_id(), info.get_name(), info.get_description(), info.get_type_catalog_id(),
        info.get_type_class_id(), info.get_domain_catalog_id(), info.get_domain_class_id(), info.get_init_info(),
        info.get_option_value());
    parameter->SetEnabled(info.is_enabled());
    parameter->SetDesignTime(info.is_design_time());
    parameter->SetRunTime(info.is_run_time());
    parameter->SetDesignTimeInitInfo(info.is_design_time_init_info());
    parameter->SetRunTimeInitInfo(info.is_run_time_init_info());
    parameter->SetRemoveDuplicatesMode(info.get_remove_duplicates_mode());
    if (const EOpenedName opened = info.get_opened_name(); opened != OPENED_NOTHING)
        if (auto* names = dynamic_cast<IOpenedNames*>(&Signature()))
            names->SetOpenedName(info.get_id(), opened);
    if (info.get_bound().quantity != BOUNDED_NOTHING)
        if (auto* bounds = dynamic_cast<IParameterBounds*>(&Signature()))
            bounds->SetParameterBound(info.get_id(), info.get_bound());
    for (const change_handler& handler : info.get_change_handlers())
        m_callbacks.get().changeHandlers[parameter].push_back(handler);
    for (const validator& accepts : info.get_validators())
        m_callbacks.get().validators[parameter].push_back(accepts);

    if (const int_domain* bounds = info.get_int_domain())
        interface_cast<IIntDomain>(parameter->GetDomain())
            ->SetBounds(bounds->get_lower_bound(), DomainBoundKindOf(bounds->get_lower_bound_flag()),
                        bounds->get_upper_bound(), DomainBoundKindOf(bounds->get_upper_bound_flag()));
    if (const double_domain* bounds = info.get_double_domain())
        interface_cast<IDoubleDomain>(parameter->GetDomain())
            ->SetBounds(bounds->get_lower_bound(), DomainBoundKindOf(bounds->get_lower_bound_flag()),
                        bounds->get_upper_bound(), DomainBoundKindOf(bounds->get_upper_bound_flag()));

    auto* layout = dynamic_cast<IBlockLayoutOperations*>(m_layout.get());
    if (!layout)
        return parameter;
    const char* id = info.get_id();
    layout->SetParameterFlag(id, info.get_layout_flag());
    if (const combo_layout* combo = info.get_combo_layout()) {
        auto* created = interface_cast<IComboDatatypeLayout>(layout->CreateParameterLayout(id, "kernel", "combo"));
        created->SetItemCount(combo->get_item_count());
        for (int i = 0; i < combo->get_item_count(); ++i)
            created->SetItem(i, combo->get_item(i));
    } else if (const filename_layout* file = info.get_filename_layout()) {
        auto* created =
            interface_cast<IFilenameDatatypeLayout>(layout->CreateParameterLayout(id, "kernel", "filename"));
        created->SetFilter(file->get_filter());
        created->SetSaveMode(file->get_save_mode());
        created->SetFileMustExist(file->get_flag_b());
        created->SetOverwritePrompt(file->get_flag_a());
    } else if (const foldername_layout* folder = info.get_foldername_layout()) {
        auto* created =
            interface_cast<IFoldernameDatatypeLayout>(layout->CreateParameterLayout(id, "kernel", "foldername"));
        created->SetNewFolderButton(folder->get_new_folder_button());
    } else if (const datatype_selector_combo_layout* selector = info.get_datatype_selector_combo_layout()) {
        auto* created = interface_cast<IDatatypeSelectorComboLayout>(
            layout->CreateParameterLayout(id, "kernel", "datatype_selector_combo"));
        for (int i = 0; i < selector->get_item_count(); ++i)
            created->AddInterface(selector->item_catalog_id(i), selector->item_class_id(i));
    }
    return parameter;
}

template <class I>
IInputPinSignature* CBlockImplBase<I>::RegisterInput(const pin_info& info)
{
    IInputPinSignature* input = Signature().AddInputEx(
        info.get_id(), info.get_name(), info.get_description(), info.get_type_catalog_id(), info.get_type_class_id(),
        info.is_required_for_initialization(), info.is_required_for_execution(), info.is_read_write(),
        info.get_option_value());
    if (const required_interfaces* required = info.get_required_interfaces())
        for (int i = 0; i < required->get_item_count(); ++i)
            input->GetRequiredInterfaces()->Add(required->get_item(i).first.c_str(),
                                                 required->get_item(i).second.c_str());
    return input;
}

template <class I>
IOutputPinSignature* CBlockImplBase<I>::RegisterOutput(const pin_info& info)
{
    return Signature().AddOutputEx(info.get_id(), info.get_name(), info.get_description(),
                                   info.get_type_catalog_id(), info.get_type_class_id(), info.get_inplace_id(),
                                   info.get_inherited_id(), info.get_option_value());
}

// ---- Notifications ----------------------------------------------------------

template <class I>
void CBlockImplBase<I>::NotifyMessage(std::int32_t level, const char* text)
{
    try {
        std::string message = text ? text : "";
        Refusals* refusals = m_refusals.made();
        if (refusals && refusals->restoring && level == MESSAGE_LEVEL_WARNING) {
            refusals->held.push_back(message);
            return;
        }
        {
            RepeatFilter& texts = m_texts.get();
            const std::lock_guard lock(texts.lock);
            if (m_messageFilter) {
                // A text of the previous execution stays quiet while it repeats.
                m_hasTexts.store(true, std::memory_order_release);
                if (texts.previous.count(message)) {
                    texts.current.insert(message);
                    return;
                }
                if (!texts.current.insert(message).second)
                    return;
            }
            if (m_messageFilter && m_folding.load(std::memory_order_acquire)) {
                std::optional<std::string> folded = FoldWhileRunning(texts, level, message);
                if (!folded)
                    return;
                message = std::move(*folded);
            }
        }
        // Posted outside the lock: a message sink may call back into the block.
        if (m_dispatcher)
            m_dispatcher->FireMessage(this, level, message.c_str());
    } catch (...) {
        // A message that cannot be delivered is dropped; the block never sees it.
    }
}

template <class I>
std::optional<std::string> CBlockImplBase<I>::FoldWhileRunning(RepeatFilter& texts, std::int32_t level,
                                                               const std::string& message)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t window = static_cast<std::int64_t>(block_detail::kFoldSeconds * 1e9);
    const std::string kind = block_detail::FoldKind(level, message);
    if (kind.empty())
        return message;
    auto found = texts.folds.find(kind);
    if (found == texts.folds.end()) {
        if (texts.folds.size() >= block_detail::kMostFoldedKinds)
            return message;
        texts.folds.emplace(kind, typename RepeatFilter::Fold{now, 1, false, 0, level, message});
        return message;
    }
    typename RepeatFilter::Fold& fold = found->second;
    fold.last = message;
    if (now - fold.saidAt < window) {
        if (!fold.folding && fold.said < block_detail::kSaidBeforeFolding) {
            ++fold.said;
            return message;
        }
        fold.folding = true;
        ++fold.more;
        return std::nullopt;
    }
    const std::int64_t more = std::exchange(fold.more, 0);
    fold.saidAt = now;
    fold.said = 1;
    fold.folding = more > 0;
    return more ? block_detail::FoldedText(message, more) : message;
}

template <class I>
void CBlockImplBase<I>::PostFoldedCounts() noexcept
{
    try {
        RepeatFilter* texts = m_texts.made();
        if (!texts)
            return;
        std::vector<std::pair<std::int32_t, std::string>> open;
        {
            const std::lock_guard lock(texts->lock);
            for (auto& [kind, fold] : texts->folds)
                if (fold.more)
                    open.emplace_back(fold.level, block_detail::FoldedText(fold.last, fold.more - 1));
            texts->folds.clear();
        }
        for (const auto& [level, text] : open)
            if (m_dispatcher)
                m_dispatcher->FireMessage(this, level, text.c_str());
    } catch (...) {
    }
}

#define QEV_BLOCK_NOTIFY_LEVEL(name, level)                                                                   \
    template <class I>                                                                                        \
    void CBlockImplBase<I>::name(const char* format, ...)                                                     \
    {                                                                                                         \
        std::va_list args;                                                                                    \
        va_start(args, format);                                                                               \
        NotifyFormatted(level, format, args);                                                                 \
        va_end(args);                                                                                         \
    }
QEV_BLOCK_NOTIFY_LEVEL(NotifyDebug, MESSAGE_LEVEL_DEBUG)
QEV_BLOCK_NOTIFY_LEVEL(NotifyWarning, MESSAGE_LEVEL_WARNING)
QEV_BLOCK_NOTIFY_LEVEL(NotifyError, MESSAGE_LEVEL_ERROR)
QEV_BLOCK_NOTIFY_LEVEL(NotifyCritical, MESSAGE_LEVEL_CRITICAL_ERROR)
QEV_BLOCK_NOTIFY_LEVEL(NotifyCriticalError, MESSAGE_LEVEL_CRITICAL_ERROR)
#undef QEV_BLOCK_NOTIFY_LEVEL

template <class I>
std::string CBlockImplBase<I>::GetBlockName() const
{
    auto* self = const_cast<CBlockImplBase*>(this);
    IKernelServices* services = self->GetKernelServices();
    const char* label = PatchModelServices(services).GetBlockLabel(self);
    if (!IsEmptyText(label))
        return label;
    const IObjectClass* blockClass = self->GetClass();
    return CatalogIDOf(services, blockClass) + "::" + (blockClass ? TextOrEmpty(blockClass->GetID()) : "");
}

// The base of the kernel's own blocks: it keeps the kernel that made it.
template <class I>
class CKernelBlockImplBase : public CBlockImplBase<I> {
public:
    CKernelBlockImplBase(const OBJECT_CREATIONCTX* context, IKernel* kernel) : CBlockImplBase<I>(context)
    {
        if (!kernel)
            throw MessageException(patch_messages::kNullPointerToKernel);
        m_kernel = kernel;
    }
    IKernel* GetKernel() const { return m_kernel; }

private:
    IKernel* m_kernel = nullptr;
};

// The block base and the bases it adds, instantiated for the interface I:
// QEV_BLOCK_BASE_INSTANCES(extern, I) in a header declares the instantiation
// that one source makes with QEV_BLOCK_BASE_INSTANCES(, I), so that every
// block deriving from it does not compile the same members again.
#define QEV_BLOCK_BASE_INSTANCES(prefix, I)                                                          \
    prefix template class CBlockInterfaces<I>;                                                      \
    prefix template class CPropertyContainerImpl<CBlockInterfaces<I>>;                              \
    prefix template class CObjectImpl<CPropertyContainerImpl<CBlockInterfaces<I>>, IBlockClass>;    \
    prefix template class CSignedObjectImpl<CPropertyContainerImpl<CBlockInterfaces<I>>, IBlockClass>; \
    prefix template class CBlockImplBase<I>

// Catalog blocks derive from CBlockImplBase<IBlockOperations>, made in
// block_impl_base.cpp.
QEV_BLOCK_BASE_INSTANCES(extern, IBlockOperations);

}  // namespace Qev
