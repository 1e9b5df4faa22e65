#include "catalogs/parameter_sweep/sweep_child.h"

#include <arpa/inet.h>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/parameter_sweep/sweep_allocation.h"
#include "catalogs/parameter_sweep/sweep_contents.h"
#include "catalogs/parameter_sweep/sweep_needs.h"
#include "catalogs/parameter_sweep/sweep_protocol.h"
#include "catalogs/parameter_sweep/sweep_relay.h"
#include "catalogs/parameter_sweep/sweep_values.h"
#include "catalogs/system/devices/testing/midi_loop.h"
#include "common/system/test_fixtures/pty_pair.h"
#include "common/system/test_fixtures/serial_port_table.h"
#include "common/media/jack_client_opening.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/core/counted_ref.h"
#include "kernel/engine/engine_reports.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/parameter_bounds.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IAudioClock.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlob2D.h"
#include "qev/IBlockOperations.h"
#include "qev/ICatalog.h"
#include "qev/IOpenedNames.h"
#include "qev/IDatatypeDomains.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IDeviceMapper.h"
#include "qev/IDllSignature.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IException.h"
#include "qev/IFftBuffer.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IParameterBounds.h"
#include "qev/IOpenedNames.h"
#include "qev/IPatch.h"
#include "qev/IPatchModelServices.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IPinSignatures.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/block_limits.h"
#include "sdk/shared_parameters.h"

namespace Qev::sweep {

namespace sweep_child {

template <class T>
using Held = counted_ref<T>;

constexpr std::int32_t kEnglish = 1033;
constexpr int kExecutes = 3;
// How long a block has to tell that a peer went away (Executes go on every
// 20 ms meanwhile): the console's run ends within it.
constexpr double kPeerLossSeconds = 3.0;
// The serial port that the walk's line is placed as (a serial block's
// default port).
constexpr const char* kSerialLinePort = "COM1";
// The longest a stream's sender waits for the block to take its recording
// before it goes away (the opening and its probe take a second or so).
constexpr std::chrono::milliseconds kStreamStartBound{10000};
// The detail of a case of a sound server's loss: the block's clients on it.
constexpr const char* kClientsKey = "clients";
// The JACK server of the walk of a sound server, as the sweep's shards run
// theirs (the sound blocks' default rate), unless the class declares the
// rate of the sound it gives out.
constexpr int kJackRate = 44100;
constexpr int kJackPeriod = 256;
// A value set while the block runs that takes longer has waited on something.
// A sound device's set while it plays closes its JACK client and opens
// another (2.9 s once, with the suite and a build beside it), and the opening
// may first wait, for at most its bound, for another process's client of the
// same name to open (every PortAudio client has one name).
constexpr double kRunTimeSetSeconds = 5.0 + Qev::media::JackClientOpening::kMostWaitSeconds;
constexpr const char* kBlockLabel = "swept";

// ---- The report pipe -----------------------------------------------------------

int g_case = -1;  // the case in hand, for the allocation failure handler
int g_refusalToldFor = -2;  // the case whose refused allocation was told

void Report(const std::string& line)
{
    std::string text = line;
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(kReportDescriptor, at, left);
        if (written <= 0)
            return;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

void ReportCase(char kind, int index, const std::string& text)
{
    Report(std::string(1, kind) + " " + std::to_string(index) + "\t" + text);
}

// An allocation refused under the memory limit is a fault of the case, even
// when the block then reports it cleanly.
void OnAllocationRefused()
{
    static const char kText[] = "an allocation was refused under the memory limit of the sweep";
    if (g_refusalToldFor != g_case)
        ReportCase('F', g_case, kText);
    g_refusalToldFor = g_case;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

// The same for one refused by the C library (sweep_allocation.h), told once a
// case, without allocating.
void OnCAllocationRefused(std::size_t bytes)
{
    if (g_refusalToldFor == g_case)
        return;
    g_refusalToldFor = g_case;
    char line[160];
    const int length = std::snprintf(line, sizeof line,
                                     "F %d\tan allocation of %zu bytes was refused under the memory limit of the sweep\n",
                                     g_case, bytes);
    if (length > 0)
        [[maybe_unused]] const ssize_t written =
            ::write(kReportDescriptor, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

std::string Text(const char* text) { return text ? text : ""; }

std::string DoubleText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A text for the report: long texts cut, bytes that are not printable ASCII
// written as \xHH.
std::string Printable(const std::string& text, std::size_t limit = 160)
{
    std::string out;
    for (const char c : text.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    if (text.size() > limit)
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// ---- Messages ------------------------------------------------------------------

// Whether a message is the block base's own word for a failure, which tells
// the user nothing of why.
// Read from the end without a regular expression, whose matcher recurses
// once for every character (a message that quotes a 64 KiB value overflowed
// the stack).
bool IsBareFailureText(const std::string& text)
{
    std::string_view rest(text);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    if (rest.ends_with("exception message is"))
        return true;
    constexpr std::string_view method = ": error in method ";
    const std::size_t at = rest.rfind(method);
    if (at == std::string_view::npos)
        return false;
    const std::string_view name = rest.substr(at + method.size());
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

class MessageRecorder final : public IKernelEventDispatcher::IMessageCallback {
public:
    explicit MessageRecorder(IKernelEventDispatcher& dispatcher) : m_dispatcher(dispatcher) {}
    ~MessageRecorder()
    {
        for (const IObject* source : m_sources)
            m_dispatcher.UnregisterMessageCallback(source, this);
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Watch(const IObject* source)
    {
        m_dispatcher.RegisterMessageCallback(source, this);
        m_sources.push_back(source);
    }
    void OnMessage(const IObject* source, IKernelEventDispatcher::EMessageLevel level, const char* text) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_messages.emplace_back(static_cast<int>(level), Text(text));
        if (m_reports)
            m_reports->Note(source, static_cast<std::int32_t>(level), Text(text),
                            std::this_thread::get_id() == m_caller ? m_method : nullptr);
    }
    // The run's record as the engine keeps it for its host (null: none), fed
    // from now on with the messages and the call the block is in, as the
    // engine feeds it: what the console reads of a run.
    void Record(CEngineReports* reports)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_reports = reports;
    }
    // The block's call now being made (on this thread), and the record's
    // phase with it.
    void Calling(const char* method, CEngineReports::Phase phase)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_method = method;
        m_caller = std::this_thread::get_id();
        if (m_reports)
            m_reports->SetPhase(phase);
    }
    const char* Method()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_method;
    }
    // Whether a message that says something (not the bare failure text) has
    // come, at any level: some blocks tell why they fail at their Debug level.
    bool HasOwnMessage()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& [level, text] : m_messages)
            if (!IsBareFailureText(text) && !text.empty())
                return true;
        return false;
    }
    // The texts of the messages of the level or above (from the one
    // numbered `from` on).
    std::vector<std::string> Texts(int lowest = MESSAGE_LEVEL_MESSAGE, std::size_t from = 0)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> texts;
        for (std::size_t i = from; i < m_messages.size(); ++i)
            if (m_messages[i].first >= lowest)
                texts.push_back(m_messages[i].second);
        return texts;
    }
    std::size_t Count()
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_messages.size();
    }

private:
    IKernelEventDispatcher& m_dispatcher;
    CEngineReports* m_reports = nullptr;
    const char* m_method = nullptr;
    std::thread::id m_caller;
    std::vector<const IObject*> m_sources;
    std::mutex m_lock;
    std::vector<std::pair<int, std::string>> m_messages;
};

// ---- Parameters ----------------------------------------------------------------

struct Parameter {
    std::string id;
    ParameterKind kind = ParameterKind::kOther;
    // Whether the default lies in the declared domain: a domain that the
    // machine empties (a mixer's lines where there is no mixer) admits not
    // even the default, and is not held against a loaded value.
    bool defaultAdmitted = true;
    bool designTime = true;
    bool runTime = true;
    Bounds<std::int32_t> intBounds;
    Bounds<double> doubleBounds;
    // Whether it names a file (a file dialog chooses it), and the formats of
    // a file it names for the block to read (the extensions of the dialog's
    // filter).
    bool fileName = false;
    std::vector<std::string> extensions;
    // A file the block writes (its dialog saves), and the extensions of that
    // dialog's filter; what the parameter opens as its block declares it
    // (qev/IOpenedNames.h), as a mask.
    bool writes = false;
    std::vector<std::string> writtenExtensions;
    std::uint32_t opens = 0;
    // The default of a number parameter, as the block declared it, and
    // whether it chooses an item of a list (a combo's index, no count).
    std::optional<std::int64_t> intDefault;
    std::optional<double> doubleDefault;
    bool choice = false;
    // What the number sizes, as its block declares it (pin_info::bounds).
    std::optional<ParameterBound> bound;
};

// What a case of the walk of losses takes away after the start: the file the
// parameter names for the block to write (its writes refused from then on,
// as a disk that is full or a file-size limit refuses them), the file it
// reads (removed), the peer the class talks to (stopped): its own of the
// needs table, a peer on loopback at the host and port its parameters name
// (closed), the JACK server of the child's own (stopped), or the server its
// needs give it in the walk (sweep_needs.h, LostAsAServer: stopped or cut
// off).
enum class Loss { kNone, kWrittenFile, kReadFile, kPeer, kHost, kJackServer, kServer };

struct Case {
    std::string label;
    int parameter = -1;  // none: the defaults
    int port = -1;       // the port parameter beside a host (Loss::kHost)
    Loss loss = Loss::kNone;
    SweepValue value;
    bool stored = false;
    bool withoutDomain = false;  // stored in a file without the parameter's domain
    bool whileRunning = false;   // set between two Executes, not before Init
    bool content = false;        // a file of hostile contents
};

IBlockOperations& Operations(IBlock* block) { return dynamic_cast<IBlockOperations&>(*block); }
IBlockSignatureOperations& Signature(IBlock* block)
{
    return dynamic_cast<IBlockSignatureOperations&>(*Operations(block).GetSignature());
}

ParameterKind KindOf(IKernelServices& services, IParameterPinSignature* parameter)
{
    const IObjectClass* type = parameter->GetDatatypeClass();
    if (!type)
        return ParameterKind::kOther;
    const std::string catalog = Text(dynamic_cast<IPatchModelServices&>(services).GetClassCatalogID(type));
    const std::string id = Text(type->GetID());
    if (catalog != "kernel")
        return ParameterKind::kOther;
    if (id == "int")
        return ParameterKind::kInt;
    if (id == "double")
        return ParameterKind::kDouble;
    if (id == "bool")
        return ParameterKind::kBool;
    if (id == "string")
        return ParameterKind::kString;
    if (id == "trigger")
        return ParameterKind::kTrigger;
    return ParameterKind::kOther;
}

template <class T, class Domain>
Bounds<T> BoundsOf(IDatatypeDomain* domain)
{
    Bounds<T> bounds;
    auto* interval = dynamic_cast<Domain*>(domain);
    if (!interval)
        return bounds;
    T minimum{}, maximum{};
    std::int32_t minimumKind = 0, maximumKind = 0;
    interval->GetBounds(&minimum, &minimumKind, &maximum, &maximumKind);
    bounds.hasMin = minimumKind != DOMAIN_BOUND_NONE;
    bounds.minExclusive = minimumKind == DOMAIN_BOUND_EXCLUSIVE;
    bounds.min = minimum;
    bounds.hasMax = maximumKind != DOMAIN_BOUND_NONE;
    bounds.maxExclusive = maximumKind == DOMAIN_BOUND_EXCLUSIVE;
    bounds.max = maximum;
    return bounds;
}

bool IntAdmitted(const Bounds<std::int32_t>& b, std::int32_t v);
bool DoubleAdmitted(const Bounds<double>& b, double v);

// The classes that take their parameters' values again from their private
// data, each value as the class's own computation takes it: a finite value
// past the domain loaded from there is kept by design (the potentials'
// kinds: a time constant of 0 counts as 1), one that is no number is not.
constexpr std::pair<const char*, const char*> kValuesFromPrivateData[] = {
    {"QevGP", "PositionDependingPotentials"},
    {"QevGP", "RegionDependingPotentials"},
};

// The run with what its class needs (sweep_needs.h) added before the run's own
// presets and inputs, which may choose otherwise; its files are made in the
// work folder. What cannot be given is added to `unmet`.
using Substitutions = std::vector<std::pair<std::string, std::string>>;
ClassRun WithKnownNeeds(ClassRun run, const ClassNeeds& needs, const Substitutions& values,
                        std::vector<std::string>& unmet)
{
    // A text whose key had no value (a peer that did not start) is left out.
    static const std::regex unsubstituted("\\{[a-z_]+\\}");
    const auto texts = [&](const std::vector<const char*>& given) {
        std::vector<std::string> out;
        for (const char* text : given)
            if (std::string made = Substituted(text, values); !std::regex_search(made, unsubstituted))
                out.push_back(std::move(made));
        return out;
    };
    const auto prepend = [](std::vector<std::string>& to, const std::vector<std::string>& added) {
        to.insert(to.begin(), added.begin(), added.end());
    };
    std::vector<std::string> presets = texts(needs.presets);
    for (const NeededFile& file : needs.files) {
        std::string path = run.workFolder + "/" + file.name;
        std::string why;
        if (file.make) {
            if (!file.make(path, why)) {
                unmet.push_back(std::string(file.name) + ": " + why);
                continue;
            }
        } else {
            const std::string extension = std::filesystem::path(file.name).extension().string().substr(1);
            path = MakeValidSample(extension, run.workFolder);
            if (path.empty()) {
                unmet.push_back("no valid " + extension + " file could be made");
                continue;
            }
        }
        if (file.parameter)
            presets.push_back(std::string(file.parameter) + "=" + path);
    }
    prepend(run.presets, presets);
    prepend(run.inputShapes, texts(needs.inputShapes));
    prepend(run.inputClasses, texts(needs.inputClasses));
    prepend(run.inputInits, texts(needs.inputInits));
    prepend(run.inputTexts, texts(needs.inputTexts));
    return run;
}

bool TakesValuesFromPrivateData(const std::string& catalogID, const std::string& classID)
{
    for (const auto& [catalog, block] : kValuesFromPrivateData)
        if (catalogID == catalog && classID == block)
            return true;
    return false;
}

std::vector<Parameter> ParametersOf(IKernelServices& services, IBlock* block)
{
    std::vector<Parameter> parameters;
    auto* declared = Signature(block).GetParameters();
    for (std::int32_t i = 0; i < declared->GetCount(); ++i) {
        IParameterPinSignature* signature = declared->GetAt(i);
        Parameter parameter;
        parameter.id = Text(signature->GetID());
        parameter.kind = KindOf(services, signature);
        parameter.designTime = signature->IsDesignTime();
        parameter.runTime = signature->IsRunTime();
        if (const auto* bounds = dynamic_cast<const IParameterBounds*>(&Signature(block))) {
            ParameterBound bound;
            if (bounds->GetParameterBound(parameter.id.c_str(), &bound) && bound.quantity != BOUNDED_NOTHING)
                parameter.bound = bound;
        }
        parameter.intBounds = BoundsOf<std::int32_t, IIntDomain>(signature->GetDomain());
        parameter.doubleBounds = BoundsOf<double, IDoubleDomain>(signature->GetDomain());
        IDatatype* value = signature->GetDatatype();
        if (auto* number = dynamic_cast<IInt*>(value); number && parameter.kind == ParameterKind::kInt) {
            parameter.defaultAdmitted = IntAdmitted(parameter.intBounds, number->GetValue());
            parameter.intDefault = number->GetValue();
        }
        if (auto* real = dynamic_cast<IDouble*>(value); real && parameter.kind == ParameterKind::kDouble) {
            parameter.defaultAdmitted = DoubleAdmitted(parameter.doubleBounds, real->GetValue());
            parameter.doubleDefault = real->GetValue();
        }
        if (auto* layouts = dynamic_cast<IBlockLayoutOperations*>(Operations(block).GetLayout()))
            parameter.choice = dynamic_cast<const IComboDatatypeLayout*>(
                                   layouts->GetParameterLayout(parameter.id.c_str())) != nullptr;
        // A file to read, chosen with a dialog whose filter names its formats.
        if (auto* layouts = dynamic_cast<IBlockLayoutOperations*>(Operations(block).GetLayout());
            layouts && parameter.kind == ParameterKind::kString)
            if (const auto* file =
                    dynamic_cast<const IFilenameDatatypeLayout*>(layouts->GetParameterLayout(parameter.id.c_str()))) {
                parameter.fileName = true;
                if (!file->GetSaveMode())
                    parameter.extensions = FilterExtensions(Text(file->GetFilter()));
                parameter.writes = file->GetSaveMode();
                if (parameter.writes)
                    parameter.writtenExtensions = FilterExtensions(Text(file->GetFilter()));
            }
        if (const auto* opened = dynamic_cast<const IOpenedNames*>(&Signature(block)))
            parameter.opens = opened->GetOpenedNames(parameter.id.c_str());
        parameters.push_back(parameter);
    }
    return parameters;
}

// ---- The defaults' walk --------------------------------------------------------

// Whether the domain admits nothing (the machine emptied it: a mixer's lines
// where there is no mixer), so that not even the default lies in it.
template <class T>
bool EmptyDomain(const Bounds<T>& b)
{
    return b.hasMin && b.hasMax && (b.min > b.max || (b.min == b.max && (b.minExclusive || b.maxExclusive)));
}

// Each parameter's default against its declared domain and the shared
// limits: the faults of the defaults case, and how many defaults were held
// to a bound.
std::vector<std::string> DefaultFaults(const std::vector<Parameter>& parameters, int& checked)
{
    std::vector<std::string> faults;
    checked = 0;
    for (const Parameter& parameter : parameters) {
        if (!parameter.intDefault && !parameter.doubleDefault)
            continue;
        ++checked;
        const std::string value = parameter.intDefault ? std::to_string(*parameter.intDefault)
                                                       : DoubleText(*parameter.doubleDefault);
        const bool empty = parameter.intDefault ? EmptyDomain(parameter.intBounds) : EmptyDomain(parameter.doubleBounds);
        if (!parameter.defaultAdmitted && !empty)
            faults.push_back("the default " + value + " of \"" + parameter.id + "\" lies outside its domain");
        // A number that sizes what the block keeps is held to the bound it
        // declares (pin_info::bounds): a finite default, within the largest.
        if (!parameter.bound)
            continue;
        const ParameterBound& bound = *parameter.bound;
        const double number = parameter.intDefault ? static_cast<double>(*parameter.intDefault) : *parameter.doubleDefault;
        const std::string quantity = BoundedQuantityName(bound.quantity);
        if (bound.IsNoLimit(number))
            faults.push_back("the default " + value + " of \"" + parameter.id + "\" is no limit: the " + quantity +
                             " it sizes needs a finite default (its no-limit value becomes " +
                             DoubleText(bound.unlimited) + ")");
        else if (!(number <= bound.largest))
            faults.push_back("the default " + value + " of \"" + parameter.id + "\" is past the largest value of the " +
                             quantity + " it sizes (" + DoubleText(bound.largest) + ")");
        if (bound.HasNoLimitValue() && !(bound.unlimited <= bound.largest))
            faults.push_back("\"" + parameter.id + "\" declares that no limit becomes " + DoubleText(bound.unlimited) +
                             ", past its largest value " + DoubleText(bound.largest));
    }
    return faults;
}

std::vector<SweepValue> ValuesOf(const Parameter& parameter, const HostileFiles& files)
{
    switch (parameter.kind) {
    case ParameterKind::kInt:
        return IntValues(parameter.intBounds);
    case ParameterKind::kDouble:
        return DoubleValues(parameter.doubleBounds);
    case ParameterKind::kBool:
        return BoolValues();
    case ParameterKind::kString:
        return StringValues(files);
    default:
        return {};
    }
}

// Whether the value lies in the declared domain.
bool IntAdmitted(const Bounds<std::int32_t>& b, std::int32_t v)
{
    return !(b.hasMin && (v < b.min || (b.minExclusive && v == b.min))) &&
           !(b.hasMax && (v > b.max || (b.maxExclusive && v == b.max)));
}

// Whether the parameter's declared domain admits the value.
bool Admitted(const Parameter& parameter, const SweepValue& value)
{
    if (parameter.kind == ParameterKind::kInt)
        return IntAdmitted(parameter.intBounds, static_cast<std::int32_t>(value.integer));
    if (parameter.kind == ParameterKind::kDouble)
        return DoubleAdmitted(parameter.doubleBounds, value.real);
    return true;
}

std::vector<Case> CasesOf(const std::vector<Parameter>& parameters, const HostileFiles& files,
                          const std::string& folder)
{
    std::vector<Case> cases(1);
    cases[0].label = "defaults";
    // Each file of a format the block reads, with hostile contents
    // (sweep_contents.h): set before the start, and while the block runs
    // when a user may change it then.
    for (std::size_t p = 0; p < parameters.size(); ++p)
        for (const std::string& extension : parameters[p].extensions)
            for (const HostileContent& content : MakeHostileContents(extension, folder))
                for (const bool running : {false, true}) {
                    if (running && !(parameters[p].designTime && parameters[p].runTime))
                        continue;
                    Case added;
                    added.label = parameters[p].id + " = " + content.label + (running ? " (set while running)" : " (set)");
                    added.parameter = static_cast<int>(p);
                    added.value.label = content.label;
                    added.value.text = content.path;
                    added.whileRunning = running;
                    added.content = true;
                    cases.push_back(added);
                }
    for (std::size_t p = 0; p < parameters.size(); ++p)
        for (const SweepValue& value : ValuesOf(parameters[p], files)) {
            const bool outside = !value.storedOnly && !Admitted(parameters[p], value);
            // A parameter a user may change before the start and while the
            // block runs is set both ways.
            const bool alsoRunning = parameters[p].designTime && parameters[p].runTime;
            for (const int form : {0, 1, 2, 3}) {
                if ((value.storedOnly && (form == 0 || form == 3)) || (form == 2 && !outside) ||
                    (form == 3 && !alsoRunning))
                    continue;
                static constexpr const char* kForms[] = {" (set)", " (stored)", " (stored without its domain)",
                                                         " (set while running)"};
                Case added;
                added.label = parameters[p].id + " = " + value.label + kForms[form];
                added.parameter = static_cast<int>(p);
                added.value = value;
                added.stored = form == 1 || form == 2;
                added.withoutDomain = form == 2;
                added.whileRunning = form == 3;
                cases.push_back(added);
            }
        }
    return cases;
}
// Whether the number parameter holds a TCP or UDP port: its domain is that
// of every port parameter (WithPortDomain).
bool IsPort(const Parameter& parameter)
{
    const Bounds<std::int32_t>& b = parameter.intBounds;
    return parameter.kind == ParameterKind::kInt && b.hasMin && b.min == kLowestPort && b.hasMax &&
           b.max == kHighestPort;
}

// Whether the class talks to a sound server as its signature declares it: a
// device parameter, or sound taken in and nothing given out (a sink that
// plays it).
bool MayTalkToSoundServer(const std::vector<Parameter>& parameters, IBlock* block)
{
    for (const Parameter& parameter : parameters)
        if (parameter.kind == ParameterKind::kString && (parameter.opens & OpenedNameBit(OPENED_DEVICE)) != 0)
            return true;
    auto* outputs = Signature(block).GetOutputs();
    auto* inputs = Signature(block).GetInputs();
    if (!inputs || (outputs && outputs->GetCount() > 0))
        return false;
    for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
        if (IObjectClass* type = inputs->GetAt(i)->GetDatatypeClass()) {
            const std::string id = Text(type->GetID());
            if (id == "audio_buffer" || id == "pcm_audio_buffer")
                return true;
        }
    return false;
}

// The walk of losses: the defaults, then a case for each file the block
// writes or reads as its parameters declare them, one for its peer of the
// needs table (`peer`: a sender, stopped; `server`: a server, taken away),
// or else one for each host it talks to at a port its parameters name. The
// walk of a sound server (`jack`) has the defaults and the server's case
// alone.
std::vector<Case> LossCasesOf(const std::vector<Parameter>& parameters, bool peer, bool jack = false,
                              bool server = false)
{
    std::vector<Case> cases(1);
    cases[0].label = "defaults";
    if (jack) {
        Case added;
        added.loss = Loss::kJackServer;
        added.label = "its JACK server stopped after the start";
        cases.push_back(added);
        return cases;
    }
    for (std::size_t p = 0; p < parameters.size(); ++p) {
        const Parameter& parameter = parameters[p];
        const bool file = parameter.fileName || (parameter.opens & OpenedNameBit(OPENED_FILE)) != 0;
        if (parameter.kind != ParameterKind::kString || !file)
            continue;
        Case added;
        added.parameter = static_cast<int>(p);
        added.loss = parameter.writes ? Loss::kWrittenFile : Loss::kReadFile;
        added.label = parameter.id + (parameter.writes ? ": its writes refused after the start"
                                                       : ": its file removed after the start");
        cases.push_back(added);
    }
    if (peer || server) {
        Case added;
        added.loss = peer ? Loss::kPeer : Loss::kServer;
        added.label = peer ? "its peer stopped after the start" : "its server taken away after the start";
        cases.push_back(added);
        return cases;
    }
    const auto port = std::find_if(parameters.begin(), parameters.end(), IsPort);
    for (std::size_t p = 0; p < parameters.size() && port != parameters.end(); ++p) {
        const Parameter& parameter = parameters[p];
        if (parameter.kind != ParameterKind::kString || (parameter.opens & OpenedNameBit(OPENED_HOST)) == 0)
            continue;
        Case added;
        added.parameter = static_cast<int>(p);
        added.port = static_cast<int>(port - parameters.begin());
        added.loss = Loss::kHost;
        added.label = parameter.id + ": its peer on loopback at " + port->id + " closed after the start";
        cases.push_back(added);
    }
    return cases;
}

// As the kernel's double domain has it: an exclusive bound moved inward by
// the double epsilon, as an absolute amount.
bool DoubleAdmitted(const Bounds<double>& b, double v)
{
    if (std::isnan(v))
        return !b.hasMin && !b.hasMax;
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    return !(b.hasMin && v < (b.minExclusive ? b.min + kEpsilon : b.min)) &&
           !(b.hasMax && v > (b.maxExclusive ? b.max - kEpsilon : b.max));
}

// Writes the value into a datatype of the parameter's kind.
void Assign(IDatatype* datatype, ParameterKind kind, const SweepValue& value)
{
    switch (kind) {
    case ParameterKind::kInt:
        dynamic_cast<IInt&>(*datatype).SetValue(static_cast<std::int32_t>(value.integer));
        break;
    case ParameterKind::kDouble:
        dynamic_cast<IDouble&>(*datatype).SetValue(value.real);
        break;
    case ParameterKind::kBool:
        dynamic_cast<IBool&>(*datatype).SetValue(value.integer != 0);
        break;
    case ParameterKind::kString:
        dynamic_cast<IString&>(*datatype).SetValue(value.text.c_str());
        break;
    default:
        break;
    }
}

std::string ValueText(IDatatype* datatype, ParameterKind kind)
{
    switch (kind) {
    case ParameterKind::kInt:
        return std::to_string(dynamic_cast<IInt&>(*datatype).GetValue());
    case ParameterKind::kDouble:
        return DoubleText(dynamic_cast<IDouble&>(*datatype).GetValue());
    case ParameterKind::kBool:
        return dynamic_cast<IBool&>(*datatype).GetValue() ? "true" : "false";
    case ParameterKind::kString:
        return Printable(Text(dynamic_cast<IString&>(*datatype).GetValue()));
    default:
        return "";
    }
}

const char* KindClass(ParameterKind kind)
{
    switch (kind) {
    case ParameterKind::kInt:
        return "int";
    case ParameterKind::kDouble:
        return "double";
    case ParameterKind::kBool:
        return "bool";
    case ParameterKind::kString:
        return "string";
    default:
        return "trigger";
    }
}

// ---- The kernel ----------------------------------------------------------------

class Kernel {
public:
    Kernel(const std::string& library, const std::string& folder)
    {
        m_library = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!m_library)
            throw std::runtime_error(std::string("cannot load the kernel library: ") + ::dlerror());
        auto create = reinterpret_cast<QevKernel_CreateFunction>(::dlsym(m_library, "QevKernel_Create"));
        if (!create)
            throw std::runtime_error("the kernel library has no QevKernel_Create");
        m_kernel = create(folder.c_str(), false);
        m_kernel->AddRef();
        // The catalogs a host sees: those of the older modules too; and its
        // device map, so that a device datatype (a CUDA image) or a device
        // block finds the devices of the machine, simulated ones included
        // (each device class is enumerated on its first lookup).
        m_kernel->Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST |
                                          KERNEL_INIT_NO_REMOTE_SERVER);
    }
    ~Kernel()
    {
        m_kernel->Deinitialize();
        m_kernel->Release();
    }
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    IKernel& Get() { return *m_kernel; }
    IKernelServices& Services() { return *m_kernel->GetKernelServices(); }
    IKernelEventDispatcher& Dispatcher()
    {
        return dynamic_cast<IKernelEventDispatcher&>(
            *dynamic_cast<IPatchModelServices&>(Services()).GetEventDispatcher());
    }

private:
    void* m_library = nullptr;
    IKernel* m_kernel = nullptr;
};

// "id=text" split at its first "=".
std::pair<std::string, std::string> Split(const std::string& entry)
{
    const std::size_t equals = entry.find('=');
    return equals == std::string::npos ? std::pair{entry, std::string()}
                                       : std::pair{entry.substr(0, equals), entry.substr(equals + 1)};
}

// A fresh block of the class with the run's presets set; what refused a
// preset in `refusal`.
Held<IBlock> MakeBlock(Kernel& kernel, const ClassRun& run, std::string* refusal = nullptr,
                       MessageRecorder* messages = nullptr)
{
    Held<IBlock> block(kernel.Services().CreateBlock(run.catalogID.c_str(), run.classID.c_str()));
    if (!block)
        throw std::runtime_error("the kernel made no block of the class");
    if (messages)
        messages->Watch(block.get());
    Operations(block.get()).InitInstance(nullptr, nullptr, nullptr);
    auto& model = dynamic_cast<IPatchModelServices&>(kernel.Services());
    for (const std::string& preset : run.presets) {
        const auto [id, text] = Split(preset);
        auto* parameters = Signature(block.get()).GetParameters();
        bool taken = false;
        if (parameters->Contains(id.c_str())) {
            IParameterPinSignature* parameter = parameters->GetItem(id.c_str());
            const IObjectClass* type = parameter->GetDatatypeClass();
            const std::string catalog = Text(model.GetClassCatalogID(type));
            Held<IDatatype> value(kernel.Services().CreateDatatype(catalog.c_str(), type->GetID()));
            if (IDatatypeInitInfo* info = parameter->GetDatatype()->GetInitInfo())
                value->Init(info);
            if (Text(type->GetID()) == "trigger")
                value->SetCreationTime(1);
            taken = (text.empty() || value->UnserializeFromText(text.c_str())) &&
                    Operations(block.get()).SetParameterValue(parameter, value.get());
        }
        if (!taken && refusal)
            *refusal += (refusal->empty() ? "" : ", ") + preset;
    }
    return block;
}

// ---- One case ------------------------------------------------------------------

// A fault found by the case, reported at once.
// A fault found by the case, reported at once (or only counted, while the
// inputs' classes are tried).
class CaseFaults {
public:
    explicit CaseFaults(int index, bool quiet = false) : m_index(index), m_quiet(quiet) {}
    void Add(const std::string& text)
    {
        if (!m_quiet)
            ReportCase('F', m_index, text);
        ++m_count;
    }
    void Detail(const char* key, const std::string& value)
    {
        if (!m_quiet)
            ReportCase('I', m_index, std::string(key) + "=" + value);
        if (std::strcmp(key, kInitKey) == 0)
            m_initialised = value == "1";
    }
    int Count() const { return m_count; }
    bool Initialised() const { return m_initialised; }

private:
    int m_index;
    bool m_quiet;
    int m_count = 0;
    bool m_initialised = false;
};

// A value for an input: a class, and the shape its init info is given (a
// picture of 64 x 48, a series of 64 samples at 100 Hz, a 4 x 4 matrix).
// (A matrix is 4 x 4 as declared; a row, a column, or 4 rows of pairs or of
// triples, the shapes of vectors and point lists.)
enum class Shape {
    kAsDeclared,
    kColour,
    kGrey,
    kGreyFloat,
    kColourAlpha,
    kOneChannel,
    kTwoChannels,
    kThreeChannels,
    kRow,
    kColumn,
    kPairs,
    kTriples,
    kMatrix  // of the rows and columns given
};
struct InputValue {
    InputValue() = default;
    InputValue(std::string catalogID, std::string classID, Shape made = Shape::kAsDeclared)
        : catalog(std::move(catalogID)), id(std::move(classID)), shape(made)
    {
    }
    std::string catalog;  // empty: the input's own class
    std::string id;
    Shape shape = Shape::kAsDeclared;
    // A size of the shape's kind (0: the sweep's own): a picture's width and
    // height, a series' samples (the first), a matrix's rows and columns.
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::string initText;  // the init info's text form (empty: the class's own init info)
};
struct InputChoice {
    const char* catalog;
    const char* id;
    Shape shape;
};

constexpr std::int32_t kPictureWidth = 64;
constexpr std::int32_t kPictureHeight = 48;
constexpr std::int32_t kSeriesSamples = 64;
constexpr double kSeriesRate = 100.0;
// The rate of sound: an audio clock's and an audio buffer's, as the sound
// blocks' tests give them, and the rate of the shards' JACK servers.
constexpr double kClockRate = 44100.0;
constexpr std::int32_t kMatrixSide = 4;
constexpr std::int32_t kFftOrder = 6;
constexpr std::int32_t kCubeCorners = 8;
constexpr std::int32_t kCubeFaces = 6;

// The values an input is tried with, in this order; the first with which the
// block's defaults pass Init is the input's value in every case. An input
// whose class is an interface, or a generic one that requires interfaces,
// tries the classes that implement them, each made by its own factory; a
// generic input without requirements tries these classes; a picture tries
// colour models, a series channel counts.
constexpr InputChoice kGenericValues[] = {
    {"base", "temporal_data", Shape::kOneChannel},
    {"base", "audio_buffer", Shape::kOneChannel},
    {"kernel", "double-matrix", Shape::kAsDeclared},
    {"kernel", "double", Shape::kAsDeclared},
    {"base", "image", Shape::kColour},
    {"base", "image", Shape::kGrey},
    {"base", "temporal_data", Shape::kTwoChannels},
    {"base", "temporal_data", Shape::kThreeChannels},
    {"kernel", "int", Shape::kAsDeclared},
    {"kernel", "string", Shape::kAsDeclared},
    {"kernel", "bool", Shape::kAsDeclared},
    {"base", "pcm_audio_buffer", Shape::kOneChannel},
    {"base", "blob2d", Shape::kAsDeclared},
    {"base", "midi", Shape::kAsDeclared},
};
constexpr Shape kPictureShapes[] = {Shape::kColour, Shape::kGrey, Shape::kGreyFloat, Shape::kColourAlpha};
constexpr Shape kSeriesShapes[] = {Shape::kOneChannel, Shape::kTwoChannels, Shape::kThreeChannels};
constexpr Shape kMatrixShapes[] = {Shape::kAsDeclared, Shape::kRow, Shape::kColumn, Shape::kPairs, Shape::kTriples};

const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::kColour:
        return "(BGR)";
    case Shape::kGrey:
        return "(BW)";
    case Shape::kGreyFloat:
        return "(BW float)";
    case Shape::kColourAlpha:
        return "(BGRA)";
    case Shape::kOneChannel:
        return "(1 channel)";
    case Shape::kTwoChannels:
        return "(2 channels)";
    case Shape::kThreeChannels:
        return "(3 channels)";
    case Shape::kRow:
        return "(1 x 4)";
    case Shape::kColumn:
        return "(4 x 1)";
    case Shape::kPairs:
        return "(4 x 2)";
    case Shape::kTriples:
        return "(4 x 3)";
    default:
        return "";
    }
}

// The shape's name with the size given ("(1 channel) of 512 samples").
std::string ShapeText(const InputValue& value)
{
    if (value.shape == Shape::kMatrix)
        return "(" + std::to_string(value.first) + " x " + std::to_string(value.second) + ")";
    std::string text = ShapeName(value.shape);
    if (value.first > 0 && value.second > 0)
        text += " of " + std::to_string(value.first) + " x " + std::to_string(value.second);
    else if (value.first > 0)
        text += " of " + std::to_string(value.first) + " samples";
    return text;
}

// A shape given by its name, a picture's or a series' size after a colon
// ("BW:40x40", "1CH:512"), or a matrix's rows and columns ("2x1").
InputValue ShapeFromName(const std::string& text)
{
    static const std::pair<const char*, Shape> kNames[] = {
        {"BGR", Shape::kColour},           {"BW", Shape::kGrey},         {"BW32F", Shape::kGreyFloat},
        {"BGRA", Shape::kColourAlpha},     {"1CH", Shape::kOneChannel},  {"2CH", Shape::kTwoChannels},
        {"3CH", Shape::kThreeChannels},     {"1x4", Shape::kRow},         {"4x1", Shape::kColumn},
        {"4x2", Shape::kPairs},            {"4x3", Shape::kTriples},
    };
    InputValue value;
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    for (const auto& [known, shape] : kNames)
        if (name == known)
            value.shape = shape;
    // "<a>x<b>" or "<a>": the size after the colon, or the matrix's own.
    const auto size = [&](const std::string& given) {
        char* end = nullptr;
        value.first = static_cast<std::int32_t>(std::strtol(given.c_str(), &end, 10));
        if (end && *end == 'x')
            value.second = static_cast<std::int32_t>(std::strtol(end + 1, nullptr, 10));
    };
    if (colon != std::string::npos) {
        size(text.substr(colon + 1));
    } else if (value.shape == Shape::kAsDeclared && name.find('x') != std::string::npos) {
        size(name);
        if (value.first > 0 && value.second > 0)
            value.shape = Shape::kMatrix;
    }
    return value;
}

// Gives the init info the shape (what an init info of that kind has).
void ShapeInitInfo(IDatatypeInitInfo* info, const InputValue& value)
{
    const Shape shape = value.shape;
    // Every image's init info, the host's and the devices' alike.
    if (auto* picture = dynamic_cast<IBaseImageInitInfo*>(info)) {
        picture->SetWidth(value.first > 0 ? value.first : kPictureWidth);
        picture->SetHeight(value.second > 0 ? value.second : kPictureHeight);
        picture->SetColorModel(shape == Shape::kGrey || shape == Shape::kGreyFloat ? COLOR_MODEL_BW
                               : shape == Shape::kColourAlpha                     ? COLOR_MODEL_BGRA
                                                                                  : COLOR_MODEL_BGR);
        picture->SetPixelModel(shape == Shape::kGreyFloat ? PIXEL_MODEL_32F : PIXEL_MODEL_8U);
    } else if (auto* series = dynamic_cast<ITimeSeriesInitInfo*>(info)) {
        // Sound at a rate of sound (a device opens at no other), other series slower.
        series->SetSamplingRate(dynamic_cast<IAudioBufferInitInfo*>(info) ? kClockRate : kSeriesRate);
        series->SetNumSamples(value.first > 0 ? value.first : kSeriesSamples);
        series->SetNumChannels(shape == Shape::kThreeChannels ? 3 : shape == Shape::kTwoChannels ? 2 : 1);
        series->SetRange(-1.0, 1.0);
    } else if (auto* matrix = dynamic_cast<IMatrixInitInfo*>(info)) {
        if (shape == Shape::kMatrix) {
            matrix->rows = value.first;
            matrix->columns = value.second;
            return;
        }
        matrix->rows = shape == Shape::kRow ? 1 : kMatrixSide;
        matrix->columns = shape == Shape::kRow || shape == Shape::kAsDeclared ? kMatrixSide
                          : shape == Shape::kColumn                          ? 1
                          : shape == Shape::kPairs                           ? 2
                          : shape == Shape::kTriples                         ? 3
                                                                             : kMatrixSide;
    } else if (auto* clock = dynamic_cast<IAudioClockInitInfo*>(info)) {
        clock->SetSamplingRate(kClockRate);
        clock->SetNumSamples(value.first > 0 ? value.first : kSeriesSamples);
    } else if (auto* blob = dynamic_cast<IBlob2DInitInfo*>(info)) {
        blob->SetImageWidth(kPictureWidth);
        blob->SetImageHeight(kPictureHeight);
    } else if (auto* spectrum = dynamic_cast<IFftBufferInitInfo*>(info)) {
        spectrum->SetSamplingRate(kSeriesRate);
        spectrum->SetOrder(kFftOrder);
        spectrum->SetFftSize(1 << kFftOrder);
        spectrum->SetHopSize(1 << (kFftOrder - 1));
        spectrum->SetNumChannels(shape == Shape::kThreeChannels ? 3 : shape == Shape::kTwoChannels ? 2 : 1);
    } else if (auto* object = dynamic_cast<IObj3DInitInfo*>(info)) {
        // A cube: its corners, coloured, and its six faces.
        object->SetVertexCount(kCubeCorners);
        object->SetHasVertexColors(true);
        object->SetFaceCount(kCubeFaces);
    }
}

// A peer on loopback for a class that talks to a host at a port: a TCP
// server that takes every connection and reads what comes, and a UDP socket
// of the same port that reads what comes, on a thread of their own until
// Stop closes them all (the port refuses connections from then on).
class LoopbackPeer {
public:
    LoopbackPeer() = default;
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer() { Stop(); }

    // false when no port of loopback could be taken for both.
    bool Start()
    {
        for (int attempt = 0; attempt < 20 && m_port < 0; ++attempt) {
            m_listener = Bound(SOCK_STREAM, 0);
            sockaddr_in address{};
            socklen_t length = sizeof address;
            if (m_listener < 0 || ::listen(m_listener, 16) != 0 ||
                ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                CloseAll();
                continue;
            }
            m_datagrams = Bound(SOCK_DGRAM, ntohs(address.sin_port));
            if (m_datagrams < 0) {
                CloseAll();
                continue;
            }
            m_port = ntohs(address.sin_port);
        }
        if (m_port < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            CloseAll();
            return false;
        }
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    int Port() const { return m_port; }

    void Stop()
    {
        if (m_thread.joinable()) {
            const char stop = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
            m_thread.join();
        }
        CloseAll();
    }

    // Whether a TCP connection to the port is refused now (that the peer
    // really went away).
    bool Refuses() const { return LoopbackRefuses(m_port); }

private:
    static int Bound(int type, int port)
    {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    void Serve()
    {
        std::vector<int> connections;
        char buffer[4096];
        for (;;) {
            std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}, {m_datagrams, POLLIN, 0}};
            for (const int fd : connections)
                watched.push_back({fd, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                break;
            if (watched[0].revents != 0)
                break;
            if (watched[1].revents & POLLIN)
                if (const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0)
                    connections.push_back(fd);
            if (watched[2].revents & POLLIN)
                [[maybe_unused]] const ssize_t read = ::recv(m_datagrams, buffer, sizeof buffer, 0);
            for (std::size_t i = 3; i < watched.size(); ++i)
                if (watched[i].revents != 0 && ::recv(watched[i].fd, buffer, sizeof buffer, 0) <= 0) {
                    ::close(watched[i].fd);
                    connections.erase(std::find(connections.begin(), connections.end(), watched[i].fd));
                }
        }
        for (const int fd : connections)
            ::close(fd);
    }

    void CloseAll()
    {
        for (int* fd : {&m_listener, &m_datagrams, &m_wake[0], &m_wake[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    int m_listener = -1;
    int m_datagrams = -1;
    int m_wake[2] = {-1, -1};
    int m_port = -1;
    std::thread m_thread;
};

class CaseRunner {
public:
    CaseRunner(Kernel& kernel, const ClassRun& run, const std::vector<Parameter>& parameters)
        : m_kernel(kernel), m_run(run), m_parameters(parameters)
    {
    }

    std::string Run(const Case& c, CaseFaults& faults)
    {
        MessageRecorder messages(m_kernel.Dispatcher());
        m_messages = &messages;
        m_faults = &faults;
        m_case = &c;
        if (c.content)
            faults.Detail(kContentKey, "1");
        // A FIFO named as a file while the block runs.
        if (c.parameter >= 0 && m_parameters[static_cast<std::size_t>(c.parameter)].fileName &&
            c.value.label == "FIFO" && !c.stored &&
            (c.whileRunning || !m_parameters[static_cast<std::size_t>(c.parameter)].designTime))
            faults.Detail(kFifoWhileRunningKey, "1");
        std::string outcome;
        try {
            outcome = c.loss != Loss::kNone ? RunLoss(c) : c.stored ? RunStored(c) : RunSet(c);
        } catch (const IException& e) {
            faults.Add("an exception reached the host: " + Printable(Text(e.GetDescription())));
        } catch (const std::exception& e) {
            faults.Add(std::string("an exception reached the host: ") + e.what());
        }
        for (const std::string& text : messages.Texts())
            faults.Detail(kMessageKey, Printable(text, 400));
        // A failure without a message is told apart by what the block posted
        // to its debug level, when it did.
        // (and the defaults case's failure too, the reason Execute is not reached).
        if (faults.Count() > 0 || (c.parameter < 0 && !c.content && faults.Initialised() == false))
            for (const std::string& text : messages.Texts(MESSAGE_LEVEL_DEBUG))
                faults.Detail(kDebugKey, Printable(text, 400));
        m_messages = nullptr;
        m_case = nullptr;
        return outcome;
    }

    // What Init needs where it fails with the defaults: a valid file of its
    // format at each parameter that names a file to read (sweep_contents.h),
    // kept when Init then passes.
    void ChooseNeeds()
    {
        if (DefaultsInitialise())
            return;
        for (std::size_t p = 0; p < m_parameters.size(); ++p)
            for (const std::string& extension : m_parameters[p].extensions)
                if (const std::string sample = MakeValidSample(extension, m_run.workFolder); !sample.empty()) {
                    SweepValue value;
                    value.label = "a valid " + extension + " file";
                    value.text = sample;
                    m_needs.emplace_back(static_cast<int>(p), value);
                    break;
                }
        // The inputs' values chosen again with the files.
        if (!m_needs.empty() && !ChoosePosition()) {
            m_needs.clear();
            ChoosePosition();
        }
    }

    // Whether the block passes Init with its defaults, tried quietly.
    bool DefaultsInitialise()
    {
        Case defaults;
        defaults.label = "defaults";
        CaseFaults quiet(0, true);
        Run(defaults, quiet);
        return quiet.Initialised();
    }

private:
    // A fresh block, given what its Init needs (but at the parameter the case
    // sets before the start: one set while the block runs starts with it).
    Held<IBlock> NewBlock()
    {
        Held<IBlock> block = MakeBlock(m_kernel, m_run, nullptr, m_messages);
        for (const auto& [index, value] : m_needs)
            if (!m_case || m_case->parameter != index || m_case->whileRunning ||
                !m_parameters[static_cast<std::size_t>(index)].designTime)
                SetValue(block.get(), m_parameters[static_cast<std::size_t>(index)], value);
        return block;
    }

    Held<IDatatype> NewValue(ParameterKind kind, const SweepValue& value)
    {
        Held<IDatatype> datatype(m_kernel.Services().CreateDatatype("kernel", KindClass(kind)));
        Assign(datatype.get(), kind, value);
        return datatype;
    }

    // Sets the parameter as a user sets it; whether the block took the value.
    // A refusal by an exception with a text is a refusal too.
    bool SetValue(IBlock* block, const Parameter& parameter, const SweepValue& value)
    {
        IParameterPinSignature* signature = Signature(block).GetParameters()->GetItem(parameter.id.c_str());
        Held<IDatatype> datatype = NewValue(parameter.kind, value);
        try {
            const bool taken = Operations(block).SetParameterValue(signature, datatype.get());
            // What the parameter keeps lies within the bound it declares,
            // whatever was set: a "no limit" or a number past the largest is
            // never kept as it is.
            if (taken && parameter.bound && m_faults)
                if (const std::optional<double> kept = NumberOf(signature->GetDatatype());
                    kept && (parameter.bound->IsNoLimit(*kept) || !(*kept <= parameter.bound->largest)))
                    m_faults->Add("the value " + value.label + " set to \"" + parameter.id + "\" is kept as " +
                                  DoubleText(*kept) + ", outside the bound it declares (largest " +
                                  DoubleText(parameter.bound->largest) + ")");
            return taken;
        } catch (const IException& e) {
            if (Text(e.GetDescription()).empty())
                m_faults->Add("setting the value threw an exception without a text");
            return false;
        }
    }

    std::string RunSet(const Case& c)
    {
        Held<IBlock> block = NewBlock();
        std::string outcome;
        std::function<void()> whileRunning;
        if (c.parameter >= 0) {
            const Parameter& parameter = m_parameters[static_cast<std::size_t>(c.parameter)];
            if (parameter.designTime && !c.whileRunning) {
                const bool accepted = SetValue(block.get(), parameter, c.value);
                m_faults->Detail(kAcceptedKey, accepted ? "1" : "0");
                outcome = accepted ? "taken" : "refused";
            } else {
                whileRunning = [&, block = block.get()] {
                    m_faults->Detail(kRunTimeSetKey, "1");
                    const auto began = std::chrono::steady_clock::now();
                    const bool accepted = SetValue(block, parameter, c.value);
                    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
                    m_faults->Detail(kSetSecondsKey, DoubleText(took.count()));
                    // A set while the block runs is made on the engine's
                    // thread: it answers at once (a file it names is not
                    // waited on), or the patch stands still.
                    if (took.count() > kRunTimeSetSeconds)
                        m_faults->Add("the set while running took " + DoubleText(took.count()) + " s");
                    m_faults->Detail(kAcceptedKey, accepted ? "1" : "0");
                    outcome = accepted ? "taken while running" : "refused while running";
                };
            }
        }
        const std::string life = Life(block.get(), whileRunning);
        outcome += (outcome.empty() ? "" : "; ") + life;
        Operations(block.get()).DoneInstance();
        return outcome;
    }

    // ---- The walk of losses ----
    // The block is given the thing (a valid file of its format to read, a
    // file to write in a folder of the case's own, the class's peer), runs,
    // and after its first Execute the thing goes away: the file to write
    // takes no more bytes (the process's file-size limit, as `ulimit -f 0`
    // or a full disk), the file to read is removed, the peer stops. What the
    // block says from then on, to the end of its Done, must name it at Error
    // level (or as a failure of the run, IEngineRunReport), as the run counts
    // errors. A writer that says nothing is run again without the limit: one
    // that wrote after that point then refused its writes without a word (a
    // fault); one that did not has nothing to be refused. A reader that says
    // nothing either holds the file open (the removal takes nothing from it)
    // or has read what it needs before.
    std::string RunLoss(const Case& c)
    {
        if (c.loss == Loss::kHost || c.loss == Loss::kJackServer || c.loss == Loss::kServer)
            return RunPeerLoss(c);
        const Parameter* parameter = c.parameter >= 0 ? &m_parameters[static_cast<std::size_t>(c.parameter)] : nullptr;
        std::string path;
        std::string named = m_peerName;
        if (parameter) {
            path = LossFile(c, *parameter);
            if (path.empty()) {
                m_faults->Detail(kLossKey, "unmet");
                return "no file of its formats to give it";
            }
            named = std::filesystem::path(path).filename().string();
        } else if (!m_stopPeer) {
            m_faults->Detail(kLossKey, "unmet");
            return "no peer started";
        }
        std::uintmax_t sizeAtLoss = 0;
        const auto result = LossLife(c, parameter, path, true, &sizeAtLoss);
        if (!result.reached) {
            m_faults->Detail(kLossKey, "not reached");
            return result.outcome;
        }
        if (std::string outcome; Said(result, named, outcome))
            return outcome;
        if (!result.warned.empty())
            m_faults->Detail(kMessageKey, Printable(result.warned, 400));
        if (c.loss == Loss::kWrittenFile) {
            std::error_code failed;
            std::filesystem::remove_all(std::filesystem::path(path).parent_path(), failed);
            std::uintmax_t sizeAtMark = 0;
            LossFile(c, *parameter);
            const auto control = LossLife(c, parameter, path, false, &sizeAtMark);
            const std::uintmax_t sizeAtEnd = FileBytes(path);
            if (control.reached && sizeAtEnd > sizeAtMark) {
                m_faults->Detail(kLossKey, "silent");
                m_faults->Add("after the start its writes to " + named + " were refused (" +
                              std::to_string(sizeAtEnd - sizeAtMark) + " bytes of them without the limit) and it " +
                              (result.warned.empty() ? "said nothing naming the file" : "said it below Error level"));
                return result.outcome + "; refused without a word";
            }
            m_faults->Detail(kLossKey, "nothing written after");
            return result.outcome + "; it writes nothing after its first Execute";
        }
        if (c.loss == Loss::kReadFile) {
            m_faults->Detail(kLossKey, result.held ? "held" : "read before");
            return result.outcome + (result.held ? "; it holds the file open" : "; it read what it needs before");
        }
        // The peer stops in order, at a value's end: the block tells it as
        // the end of its stream, not as an error (a reset, or a value cut
        // short, would be one).
        if (!result.warned.empty()) {
            m_faults->Detail(kLossKey, "told as an end");
            return result.outcome + "; told as the end of its stream";
        }
        m_faults->Detail(kLossKey, "silent");
        m_faults->Add("its peer stopped after the start and it said nothing naming " + named);
        return result.outcome + "; the peer's loss not told";
    }

    // A peer of the walk's own goes away: a peer on loopback at the host and
    // port the parameters are set to (closed, the port then refusing), the
    // server its needs give it (taken away as its peer kind has it), or the
    // child's JACK server (stopped, its process ended), where the block has
    // a client on it. The block must tell it as an error of the run within
    // kPeerLossSeconds, and a JACK client must leave no semaphore of the
    // server's in /dev/shm after the block's Done.
    std::string RunPeerLoss(const Case& c)
    {
        LoopbackPeer loopback;
        const std::function<void()> keptStop = m_stopPeer;
        const std::string keptName = m_peerName;
        bool gone = false;
        std::vector<std::string> clients;
        if (c.loss == Loss::kHost) {
            if (const ClassNeeds* needs = NeedsOf(m_run.catalogID, m_run.classID); needs && needs->peer != Peer::kNone) {
                m_faults->Detail(kLossKey, "unmet");
                return "its host is the peer its needs give it (the test run's broker, shared with other tests), "
                       "which the walk does not take away";
            }
            if (!loopback.Start()) {
                m_faults->Detail(kLossKey, "unmet");
                return "no port of loopback for a peer";
            }
            m_peerName = std::to_string(loopback.Port());
            m_stopPeer = [&] {
                loopback.Stop();
                gone = loopback.Refuses();
            };
        } else if (c.loss == Loss::kServer) {
            if (!keptStop) {
                m_faults->Detail(kLossKey, "unmet");
                return "no server started";
            }
            m_stopPeer = [&] {
                keptStop();
                gone = !m_peerGone || m_peerGone();
            };
        } else {
            if (!m_jack || m_jack->Pid() <= 0) {
                m_faults->Detail(kLossKey, "unmet");
                return "no JACK server of the walk's own";
            }
            m_peerName = "JACK server";
            // The block's clients: those the server has at the loss that it
            // had not before the block was made (the kernel's own, its MIDI
            // layer's, are there from its start).
            const std::vector<std::string> before = m_jack->ClientsLeft();
            m_stopPeer = [&, before] {
                for (const std::string& client : m_jack->ClientsLeft())
                    if (std::find(before.begin(), before.end(), client) == before.end())
                        clients.push_back(client);
                if (clients.empty()) {
                    m_lossPending = false;
                    return;
                }
                const pid_t server = m_jack->Pid();
                m_jack->End();
                gone = ::kill(server, 0) != 0;
            };
        }
        const std::string named = m_peerName;
        std::uintmax_t unused = 0;
        const auto result = LossLife(c, nullptr, {}, true, &unused);
        m_stopPeer = keptStop;
        m_peerName = keptName;
        std::vector<std::string> left;
        if (c.loss == Loss::kJackServer && gone) {
            for (const std::string& client : m_jack->ClientsLeft())
                if (std::find(clients.begin(), clients.end(), client) != clients.end())
                    left.push_back(client);
            m_jack->RemoveFilesLeft();
        }
        if (!result.reached) {
            m_faults->Detail(kLossKey, "not reached");
            return result.outcome;
        }
        if (!result.before.empty()) {
            // Its peer did not serve it as it needs: the run had failed
            // before anything went away.
            m_faults->Detail(kLossKey, "failed before");
            return result.outcome + "; it had failed before the loss: " + Printable(result.before, 300);
        }
        if (c.loss == Loss::kJackServer && clients.empty()) {
            m_faults->Detail(kLossKey, "no client");
            return result.outcome + "; it opened no client on its JACK server";
        }
        if (!gone) {
            m_faults->Detail(kLossKey, "unmet");
            return result.outcome + "; the peer did not go away";
        }
        std::string joined;
        for (const std::string& client : left)
            joined += (joined.empty() ? "" : ", ") + client;
        std::string opened;
        for (const std::string& client : clients)
            opened += (opened.empty() ? "" : ", ") + client;
        if (!opened.empty())
            m_faults->Detail(kClientsKey, opened);
        if (!left.empty())
            m_faults->Add("after its Done its clients' semaphores of the stopped server are left in /dev/shm: " +
                          joined);
        if (std::string outcome; Said(result, named, outcome))
            return outcome;
        m_faults->Detail(kLossKey, "silent");
        if (!result.warned.empty())
            m_faults->Detail(kMessageKey, Printable(result.warned, 400));
        m_faults->Add(std::string(c.loss == Loss::kHost || c.loss == Loss::kServer ? "its peer at port " : "its ") + named +
                      " went away after the start and it " +
                      (result.warned.empty() ? "said nothing naming it" : "said it below Error level") + " within " +
                      DoubleText(kPeerLossSeconds) + " s" +
                      (result.line.empty() ? "" : " (its error of the run: " + Printable(result.line, 200) + ")"));
        return result.outcome + "; the peer's loss not told";
    }

    struct LossResult;
    // Whether an error of the block names what went away: told, as the
    // console's line of the block, or hidden behind an earlier error of it
    // (a fault); the case's outcome then.
    bool Said(const LossResult& result, const std::string& named, std::string& outcome)
    {
        if (result.told) {
            m_faults->Detail(kLossKey, "told");
            m_faults->Detail(kMessageKey, Printable(result.said, 400));
            outcome = result.outcome + "; told";
            return true;
        }
        if (result.namedLater.empty())
            return false;
        // Said, but not where the console shows it: an earlier error of the
        // block is its line.
        m_faults->Detail(kLossKey, "hidden");
        m_faults->Add("its error naming " + named + " (" + Printable(result.namedLater, 200) +
                      ") is not the one the console shows: " + Printable(result.line, 200));
        outcome = result.outcome + "; told behind an earlier error";
        return true;
    }

    struct LossResult {
        bool reached = false;  // the block ran to the loss
        bool told = false;     // an error of the block names it
        bool held = false;     // the process holds the removed file open
        std::string before;    // the console's line of the block where it had failed before the loss
        std::string said;      // the console's line of the block, which names it
        std::string line;      // the console's line of the block (its first error of the run)
        std::string namedLater;  // an error naming it that the console's line does not show
        std::string warned;    // a message below Error that names it
        std::string outcome;
    };

    LossResult LossLife(const Case& c, const Parameter* parameter, const std::string& path, bool takeAway,
                        std::uintmax_t* sizeAtLoss)
    {
        LossResult result;
        Held<IBlock> block = NewBlock();
        if (c.loss == Loss::kHost) {
            SweepValue host;
            host.label = "loopback";
            host.text = "127.0.0.1";
            SweepValue port;
            port.label = "the peer's port";
            port.text = m_peerName;
            port.integer = std::atoi(m_peerName.c_str());
            if (!SetValue(block.get(), m_parameters[static_cast<std::size_t>(c.parameter)], host) ||
                !SetValue(block.get(), m_parameters[static_cast<std::size_t>(c.port)], port)) {
                Operations(block.get()).DoneInstance();
                result.outcome = "the peer's host or port was refused";
                return result;
            }
        }
        if (parameter) {
            SweepValue value;
            value.label = "the walk's file";
            value.text = path;
            if (!SetValue(block.get(), *parameter, value)) {
                Operations(block.get()).DoneInstance();
                result.outcome = "the file given was refused";
                return result;
            }
        }
        const std::string named = parameter ? std::filesystem::path(path).filename().string() : m_peerName;
        std::size_t mark = 0;
        bool limited = false;
        rlimit before{};
        std::vector<std::string> failures;
        // The run's record as the console reads it: the block's first error
        // of the run is what the console says of it.
        CEngineReports reports;
        reports.Begin(nullptr, {{block.get(), {m_run.classID, m_run.catalogID, m_run.classID, {}, nullptr}}});
        m_messages->Record(&reports);
        m_engine.runFailure = [&](const IBlock* source, const char* text) {
            reports.NoteRunFailure(source, text ? text : "", m_messages->Method());
            if (result.reached)
                failures.emplace_back(text);
        };
        const auto loss = [&] {
            mark = m_messages->Count();
            result.reached = true;
            for (const CEngineReports::RunError& error : reports.RunErrors())
                if (error.block == block.get())
                    result.before = reports.RunErrorLine(error);
            *sizeAtLoss = parameter ? FileBytes(path) : 0;
            if (!takeAway)
                return;
            if (c.loss == Loss::kWrittenFile && ::getrlimit(RLIMIT_FSIZE, &before) == 0) {
                const rlimit none{0, before.rlim_max};
                limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            } else if (c.loss == Loss::kReadFile) {
                std::error_code failed;
                std::filesystem::remove(path, failed);
                result.held = HoldsOpen(path);
            } else if (c.loss != Loss::kNone && m_stopPeer) {
                m_stopPeer();
            }
        };
        // A peer's loss reaches a block on a thread of the library's: it is
        // given its bound to tell it, Executes going on meanwhile.
        m_lossPending = true;
        // A sender that stops in order may be told at any level (the end of
        // its stream); the other peers are errors of the run.
        const std::int32_t toldAt = c.loss == Loss::kPeer ? MESSAGE_LEVEL_DEBUG : MESSAGE_LEVEL_ERROR;
        if (c.loss == Loss::kHost || c.loss == Loss::kJackServer || c.loss == Loss::kPeer || c.loss == Loss::kServer)
            m_toldYet = [&, toldAt] {
                if (!failures.empty())
                    return true;
                for (const std::string& text : m_messages->Texts(toldAt, mark))
                    if (text.find(named) != std::string::npos)
                        return true;
                return false;
            };
        result.outcome = Life(block.get(), loss);
        m_toldYet = {};
        if (limited)
            ::setrlimit(RLIMIT_FSIZE, &before);
        m_engine.runFailure = {};
        Operations(block.get()).DoneInstance();
        m_messages->Record(nullptr);
        reports.End();
        if (!result.reached)
            return result;
        // Told: the console's line of the block (its first error of the run)
        // names what went away.
        for (const CEngineReports::RunError& error : reports.RunErrors())
            if (error.block == block.get()) {
                result.line = reports.RunErrorLine(error);
                result.told = result.line.find(named) != std::string::npos;
                result.said = result.line;
            }
        std::vector<std::string> errors = m_messages->Texts(MESSAGE_LEVEL_ERROR, mark);
        errors.insert(errors.end(), failures.begin(), failures.end());
        for (const std::string& text : errors)
            if (!result.told && result.namedLater.empty() && text.find(named) != std::string::npos)
                result.namedLater = text;
        for (const std::string& text : m_messages->Texts(MESSAGE_LEVEL_DEBUG, mark))
            if (result.warned.empty() && text.find(named) != std::string::npos)
                result.warned = text;
        return result;
    }

    // The file of the case: for the block to write, a name in a folder of
    // its own (of the extension its dialog names first); to read, a copy of
    // the file its needs give it, else of a valid sample of one of its
    // formats. Empty when there is none.
    std::string LossFile(const Case& c, const Parameter& parameter)
    {
        namespace fs = std::filesystem;
        const std::string base = m_run.workFolder + "/loss_" + std::to_string(c.parameter);
        std::error_code failed;
        if (c.loss == Loss::kWrittenFile) {
            fs::create_directories(base, failed);
            std::string extension;
            if (!parameter.writtenExtensions.empty())
                extension = parameter.writtenExtensions.front();
            return base + "/taken" + (extension.empty() ? "" : "." + extension);
        }
        std::string source;
        for (const auto& [index, value] : m_needs)
            if (index == c.parameter)
                source = value.text;
        for (const std::string& preset : m_run.presets)
            if (const auto [id, text] = Split(preset); id == parameter.id)
                source = text;
        for (const std::string& extension : parameter.extensions) {
            if (!source.empty())
                break;
            source = MakeValidSample(extension, m_run.workFolder);
        }
        if (source.empty() || !fs::is_regular_file(source, failed))
            return {};
        const std::string copy = base + fs::path(source).extension().string();
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing, failed);
        return failed ? std::string() : copy;
    }

    static std::uintmax_t FileBytes(const std::string& path)
    {
        std::error_code failed;
        const std::uintmax_t bytes = std::filesystem::file_size(path, failed);
        return failed ? 0 : bytes;
    }

    // Whether a descriptor of the process is open on the (removed) file.
    static bool HoldsOpen(const std::string& path)
    {
        std::error_code failed;
        const std::string absolute = std::filesystem::absolute(path, failed).lexically_normal().string();
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
            std::error_code unread;
            const std::string target = std::filesystem::read_symlink(entry.path(), unread).string();
            if (!unread && (target == absolute || target == absolute + " (deleted)"))
                return true;
        }
        return false;
    }

public:
    void SetJackServer(Qev::testing::JackServer* server) { m_jack = server; }
    // The class's peer: how it is stopped, and what a message of its loss names.
    void SetPeer(std::function<void()> stop, std::string named, std::function<bool()> gone = {})
    {
        m_stopPeer = std::move(stop);
        m_peerName = std::move(named);
        m_peerGone = std::move(gone);
    }

private:
    std::string RunStored(const Case& c)
    {
        const Parameter& parameter = m_parameters[static_cast<std::size_t>(c.parameter)];
        const std::string path = m_run.workFolder + "/case.qevx";
        {
            Held<IPatch> patch(m_kernel.Get().CreatePatch());
            Held<IBlock> block = NewBlock();
            patch->AddBlock(block.get(), kBlockLabel);
            // The value goes into the stored signature as it is, past the
            // checks of a set: what a patch file written elsewhere may hold.
            if (!c.value.storedOnly)
                Assign(Signature(block.get()).GetParameters()->GetItem(parameter.id.c_str())->GetDatatype(),
                       parameter.kind, c.value);
            patch->SavePatch(path.c_str(), "base", "qevx");
            patch->Clear();
        }
        if (c.value.storedOnly && !ReplaceStoredValue(path, parameter.id, c.value.text))
            return "no stored value to replace";
        if (c.withoutDomain && !RemoveStoredDomain(path, parameter.id))
            return "no stored domain to remove";

        Held<IPatch> loaded(m_kernel.Get().CreatePatch());
        m_messages->Watch(loaded.get());
        // The patch storage posts what it refused as the kernel's.
        if (auto* kernel = dynamic_cast<IObject*>(&m_kernel.Get()))
            m_messages->Watch(kernel);
        try {
            loaded->LoadPatch(path.c_str(), "base", "qevx");
        } catch (const IException& e) {
            m_faults->Detail(kLoadedKey, "0");
            if (Text(e.GetDescription()).empty())
                m_faults->Add("the patch file failed to load without a message");
            return "load refused: " + Printable(Text(e.GetDescription()));
        }
        m_faults->Detail(kLoadedKey, "1");
        IBlock* block = loaded->GetBlock(kBlockLabel);
        if (!block) {
            m_faults->Add("the loaded patch has no block labelled \"swept\"");
            return "loaded without the block";
        }
        m_messages->Watch(block);
        std::string outcome = "loaded";
        auto* parameters = Signature(block).GetParameters();
        if (parameters->Contains(parameter.id.c_str())) {
            IDatatype* held = parameters->GetItem(parameter.id.c_str())->GetDatatype();
            const std::string text = ValueText(held, parameter.kind);
            m_faults->Detail(kStoredValueKey, text);
            bool admitted = true;
            const bool privateData = TakesValuesFromPrivateData(m_run.catalogID, m_run.classID);
            if (parameter.kind == ParameterKind::kInt) {
                admitted = privateData || IntAdmitted(parameter.intBounds, dynamic_cast<IInt&>(*held).GetValue());
            } else if (parameter.kind == ParameterKind::kDouble) {
                const double number = dynamic_cast<IDouble&>(*held).GetValue();
                admitted = (privateData && std::isfinite(number)) || DoubleAdmitted(parameter.doubleBounds, number);
            }
            // Without its domain in the file nothing brings the value in: the
            // block has to refuse it itself (at Init, with a message).
            if (!admitted && !c.withoutDomain && parameter.defaultAdmitted)
                m_faults->Add("the loaded block holds " + text + ", outside the parameter's domain");
            outcome += " as " + text;
        } else {
            m_faults->Add("the loaded block has lost the parameter");
        }
        outcome += "; " + Life(block, nullptr);
        loaded->Clear();
        return outcome;
    }

    // The element of the parameter in the stored document (between <Parameter
    // ... id="id" ...> and its </Parameter>) edited by the function.
    static bool EditStoredParameter(const std::string& path, const std::string& id,
                                    const std::function<bool(std::string&)>& edit)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        std::string document = whole.str();
        const std::size_t at = document.find(" id=\"" + id + "\"");
        const std::size_t start = document.rfind("<Parameter ", at);
        const std::size_t end = document.find("</Parameter>", at);
        if (at == std::string::npos || start == std::string::npos || end == std::string::npos)
            return false;
        std::string element = document.substr(start, end - start);
        if (!edit(element))
            return false;
        document.replace(start, end - start, element);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << document;
        return true;
    }
    // The stored <Value> of the parameter replaced by the text.
    static bool ReplaceStoredValue(const std::string& path, const std::string& id, const std::string& text)
    {
        return EditStoredParameter(path, id, [&](std::string& element) {
            const std::size_t open = element.find("<Value>");
            const std::size_t close = element.find("</Value>");
            if (open == std::string::npos || close == std::string::npos || close < open)
                return false;
            element.replace(open + 7, close - open - 7, text);
            return true;
        });
    }
    // The stored <Domain> of the parameter emptied, as a file written before
    // the parameter had a domain holds it.
    static bool RemoveStoredDomain(const std::string& path, const std::string& id)
    {
        return EditStoredParameter(path, id, [&](std::string& element) {
            const std::size_t open = element.find("<Domain");
            const std::size_t close = element.find("</Domain>");
            if (open == std::string::npos || close == std::string::npos || close < open)
                return false;
            element.replace(open, close + 9 - open, "<Domain/>");
            return true;
        });
    }

    // A default value at each input that a datatype can be made for, as an
    // unconnected source would give it: made, and initialised with its
    // class's own init info where it has one.
    Held<IDatatype> MakeValue(const InputValue& value)
    {
        const std::string& catalog = value.catalog;
        const std::string& id = value.id;
        if (id == "generic_datatype")
            return {};
        try {
            Held<IDatatype> datatype(m_kernel.Services().CreateDatatype(catalog.c_str(), id.c_str()));
            if (datatype && m_kernel.Services().DatatypeHasInitInfo(catalog.c_str(), id.c_str())) {
                Held<IDatatypeInitInfo> info(m_kernel.Services().CreateDatatypeInitInfo(catalog.c_str(), id.c_str()));
                if (info) {
                    ShapeInitInfo(info.get(), value);
                    if (!value.initText.empty() && !info->UnserializeFromText(value.initText.c_str()))
                        throw std::runtime_error("its init info refused the text \"" + value.initText + "\"");
                    datatype->Init(info.get());
                }
            }
            if (!datatype)
                m_unmadeWhy[catalog + "::" + id] = "its factory made nothing";
            return datatype;
        } catch (const IException& e) {
            // An interface, or a class whose value cannot be made so.
            m_unmadeWhy[catalog + "::" + id] = Printable(Text(e.GetDescription()));
            return {};
        } catch (const std::exception& e) {
            // A class whose Init refuses its own default init info.
            m_unmadeWhy[catalog + "::" + id] = Printable(e.what());
            return {};
        }
    }
    Held<IDatatype> MakeValue(const std::string& catalog, const std::string& id)
    {
        return MakeValue(InputValue{catalog, id});
    }

    // The value of the input, as chosen, or of its own class.
    Held<IDatatype> InputValueOf(IInputPinSignature* input)
    {
        auto& model = dynamic_cast<IPatchModelServices&>(m_kernel.Services());
        const IObjectClass* type = input->GetDatatypeClass();
        const std::string catalog = Text(model.GetClassCatalogID(type));
        const std::string id = Text(type->GetID());
        const auto chosen = m_choices.find(Text(input->GetID()));
        if (chosen == m_choices.end())
            return MakeValue(catalog, id);
        InputValue value = chosen->second;
        if (value.catalog.empty()) {
            // A shape given to a generic input: a picture or a series of it.
            const bool series = value.shape == Shape::kOneChannel || value.shape == Shape::kTwoChannels ||
                                value.shape == Shape::kThreeChannels;
            value.catalog = id == "generic_datatype" ? "base" : catalog;
            value.id = id == "generic_datatype" ? (series ? "temporal_data" : "image") : id;
        }
        return MakeValue(value);
    }

    // The values to try for a value made of the class: its shapes when it is
    // a picture or a series, the class alone otherwise (empty when the class
    // makes no value).
    std::vector<InputValue> ShapesOf(const std::string& catalog, const std::string& id)
    {
        Held<IDatatype> made = MakeValue(catalog, id);
        std::vector<InputValue> values;
        if (!made)
            return values;
        if (dynamic_cast<IImage*>(made.get()))
            for (const Shape shape : kPictureShapes)
                values.push_back({catalog, id, shape});
        else if (dynamic_cast<ITimeSeries*>(made.get()))
            for (const Shape shape : kSeriesShapes)
                values.push_back({catalog, id, shape});
        else if (dynamic_cast<const IMatrixInitInfo*>(made->GetInitInfo()))
            for (const Shape shape : kMatrixShapes)
                values.push_back({catalog, id, shape});
        else
            values.push_back({catalog, id, Shape::kAsDeclared});
        return values;
    }

    // The values an input tries: its own class's shapes; else those of each
    // class that implements its class (an interface) or the interfaces it
    // requires, as a source that the patch lets feed it has; else, for a
    // generic input, the generic classes.
    std::vector<InputValue> CandidatesOf(IInputPinSignature* input)
    {
        auto& model = dynamic_cast<IPatchModelServices&>(m_kernel.Services());
        const IObjectClass* type = input->GetDatatypeClass();
        const std::string catalog = Text(model.GetClassCatalogID(type));
        const std::string id = Text(type->GetID());
        const bool generic = id == "generic_datatype";
        std::vector<InputValue> values;
        if (!generic)
            values = ShapesOf(catalog, id);
        if (!values.empty())
            return values;
        datatype_interface_set interfaces;
        if (!generic)
            interfaces.insert({catalog, id});
        if (const IObjectClassReferenceCollection* required = input->GetRequiredInterfaces())
            for (std::int32_t r = 0; r < required->GetCount(); ++r)
                if (const IObjectClassReference* reference = required->GetAt(r))
                    interfaces.insert({Text(reference->GetCatalogID()), Text(reference->GetClassID())});
        if (!interfaces.empty())
            for (const auto& implementer : FindDatatypeClassesImplementing(&m_kernel.Services(), interfaces)) {
                const std::vector<InputValue> shapes =
                    ShapesOf(Text(model.GetClassCatalogID(implementer.get())), Text(implementer.get()->GetID()));
                values.insert(values.end(), shapes.begin(), shapes.end());
            }
        if (values.empty() && (generic || interfaces.empty())) {
            // The usual classes first, in their usual shapes; then every
            // other class the catalogs have, each made by its own factory (a
            // trajectory, a labelled set, a contour list ...).
            std::set<std::string> listed;
            for (const InputChoice& choice : kGenericValues) {
                values.push_back({choice.catalog, choice.id, choice.shape});
                listed.insert(std::string(choice.catalog) + "::" + choice.id);
            }
            for (std::int32_t i = 0; i < model.GetDatatypeClassCount(); ++i) {
                const IDatatypeClass* other = model.GetDatatypeClassAt(i);
                if (!other)
                    continue;
                const std::string otherCatalog = Text(model.GetClassCatalogID(other));
                const std::string otherID = Text(other->GetID());
                if (!listed.insert(otherCatalog + "::" + otherID).second)
                    continue;
                const std::vector<InputValue> shapes = ShapesOf(otherCatalog, otherID);
                if (!shapes.empty())
                    values.push_back(shapes.front());
            }
        }
        return values;
    }

    void FeedInputs(IBlock* block, std::vector<Held<IDatatype>>& held)
    {
        auto* inputs = Signature(block).GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
            IInputPinSignature* input = inputs->GetAt(i);
            if (!input->GetDatatypeClass() || input->GetDatatype())
                continue;
            Held<IDatatype> datatype = InputValueOf(input);
            if (!datatype)
                continue;
            for (const std::string& entry : m_run.inputTexts)
                if (const auto [id, text] = Split(entry); id == Text(input->GetID()) &&
                                                          !datatype->UnserializeFromText(text.c_str()))
                    m_faults->Add("the value \"" + text + "\" given to input " + id + " was refused");
            input->SetDatatype(datatype.get());
            held.push_back(datatype);
        }
    }

public:
    // Chooses the values of the inputs that have several to try: the first
    // position of their lists (taken together) with which the defaults pass
    // Init, or the first when none does.
    void ChooseInputValues()
    {
        Held<IBlock> block = MakeBlock(m_kernel, m_run);
        // Inputs the run gives a shape, a class or an init info of its own
        // (of each kind, the last given for an input holds).
        std::map<std::string, InputValue> given;
        for (const std::string& entry : m_run.inputShapes) {
            const auto [id, name] = Split(entry);
            const InputValue shape = ShapeFromName(name);
            InputValue& value = given[id];
            value.shape = shape.shape;
            value.first = shape.first;
            value.second = shape.second;
        }
        for (const std::string& entry : m_run.inputClasses) {
            const auto [id, name] = Split(entry);
            const std::size_t colons = name.find("::");
            given[id].catalog = name.substr(0, colons);
            given[id].id = colons == std::string::npos ? std::string() : name.substr(colons + 2);
        }
        for (const std::string& entry : m_run.inputInits) {
            const auto [id, text] = Split(entry);
            given[id].initText = text;
        }
        for (const auto& [id, value] : given)
            m_choices.insert_or_assign(id, value);
        std::map<std::string, std::vector<InputValue>> lists;
        auto* inputs = Signature(block.get()).GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
            IInputPinSignature* input = inputs->GetAt(i);
            if (!input->GetDatatypeClass() || input->GetDatatype() || m_choices.count(Text(input->GetID())))
                continue;
            std::vector<InputValue> candidates = CandidatesOf(input);
            if (!candidates.empty())
                lists[Text(input->GetID())] = std::move(candidates);
            else
                m_unmade[Text(input->GetID())] =
                    Text(dynamic_cast<IPatchModelServices&>(m_kernel.Services()).GetClassCatalogID(
                        input->GetDatatypeClass())) +
                    "::" + Text(input->GetDatatypeClass()->GetID());
        }
        Operations(block.get()).DoneInstance();
        m_lists = std::move(lists);
        ChoosePosition();
    }

    // The first position of the inputs' lists (taken together) with which
    // the defaults pass Init, or the first; whether one passed.
    bool ChoosePosition()
    {
        std::size_t longest = 0;
        for (const auto& [id, list] : m_lists)
            longest = std::max(longest, list.size());
        const auto choose = [&](std::size_t position) {
            for (const auto& [id, list] : m_lists)
                m_choices.insert_or_assign(id, list[std::min(position, list.size() - 1)]);
        };
        for (std::size_t position = 0; position < longest; ++position) {
            choose(position);
            if (DefaultsInitialise())
                return true;
        }
        choose(0);
        return longest == 0 && DefaultsInitialise();
    }
    // What each input is given: the class of the value made for it and its
    // shape, or that none could be made.
    // The rate of the PCM sound the block gives out after an Init with its
    // defaults and the needs' values, as its outputs' init infos declare it;
    // 0 for a block that gives out none (or whose Init declares none).
    std::int32_t DeclaredSoundRate()
    {
        MessageRecorder messages(m_kernel.Dispatcher());
        CaseFaults quiet(-1, true);
        m_messages = &messages;
        m_faults = &quiet;
        std::int32_t rate = 0;
        {
            Held<IBlock> block = NewBlock();
            IBlockOperations& operations = Operations(block.get());
            std::vector<Held<IDatatype>> held;
            FeedInputs(block.get(), held);
            MakeOutputs(block.get(), held);
            SetRunning(block.get(), true);
            operations.Init(&m_clock, &m_engine, 0, 0);
            auto* outputs = Signature(block.get()).GetOutputs();
            for (std::int32_t i = 0; outputs && i < outputs->GetCount() && rate <= 0; ++i)
                if (IDatatype* datatype = outputs->GetAt(i)->GetDatatype())
                    if (auto* info = dynamic_cast<IBasePCMAudioBufferInitInfo*>(datatype->GetInitInfo()))
                        rate = info->GetSampleRate();
            operations.Done();
            SetRunning(block.get(), false);
            operations.DoneInstance();
        }
        m_messages = nullptr;
        m_faults = nullptr;
        return std::max(rate, 0);
    }

    std::string Choices()
    {
        auto& model = dynamic_cast<IPatchModelServices&>(m_kernel.Services());
        Held<IBlock> block = MakeBlock(m_kernel, m_run);
        std::string text;
        auto* inputs = Signature(block.get()).GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i) {
            IInputPinSignature* input = inputs->GetAt(i);
            if (!input->GetDatatypeClass())
                continue;
            const std::string id = Text(input->GetID());
            std::string made;
            if (const auto unmade = m_unmade.find(id); unmade != m_unmade.end()) {
                const auto why = m_unmadeWhy.find(unmade->second);
                made = "none (no value of " + unmade->second + " could be made" +
                       (why == m_unmadeWhy.end() ? std::string() : ": " + why->second) + ")";
            } else if (input->GetDatatype()) {
                made = "the block's own value";
            } else if (Held<IDatatype> value = InputValueOf(input)) {
                const IObjectClass* type = value->GetClass();
                const auto chosen = m_choices.find(id);
                made = Text(model.GetClassCatalogID(type)) + "::" + Text(type->GetID());
                if (chosen != m_choices.end() && chosen->second.shape != Shape::kAsDeclared)
                    made += " " + ShapeText(chosen->second);
                if (chosen != m_choices.end() && !chosen->second.initText.empty())
                    made += " of \"" + Printable(chosen->second.initText) + "\"";
            } else {
                const auto chosen = m_choices.find(id);
                const auto why = chosen == m_choices.end()
                                     ? m_unmadeWhy.end()
                                     : m_unmadeWhy.find(chosen->second.catalog + "::" + chosen->second.id);
                made = "none (its value cannot be made" +
                       (why == m_unmadeWhy.end() ? std::string() : ": " + why->second) + ")";
            }
            text += (text.empty() ? "" : ", ") + id + ": " + made;
        }
        Operations(block.get()).DoneInstance();
        for (const auto& [index, value] : m_needs)
            text += (text.empty() ? "" : ", ") + std::string("Init given ") +
                    m_parameters[static_cast<std::size_t>(index)].id + " = " + value.label;
        return text;
    }

private:

    // An object at each output that has none, as the engine gives them: the
    // input's for an output in place, one of its class otherwise (a generic
    // output takes the class of the input it inherits from).
    void MakeOutputs(IBlock* block, std::vector<Held<IDatatype>>& held)
    {
        auto& model = dynamic_cast<IPatchModelServices&>(m_kernel.Services());
        auto* outputs = Signature(block).GetOutputs();
        for (std::int32_t i = 0; i < outputs->GetCount(); ++i) {
            IOutputPinSignature* output = outputs->GetAt(i);
            if (output->GetDatatype())
                continue;
            if (output->HasInPlaceId()) {
                if (IInputPinSignature* input = output->GetInPlaceInput(); input && input->GetDatatype())
                    output->SetDatatype(input->GetDatatype());
                continue;
            }
            const IObjectClass* type = output->GetDatatypeClass();
            if (type && Text(type->GetID()) == "generic_datatype") {
                IDatatype* inherited = output->HasInheritedId() && output->GetInheritedInput()
                                           ? output->GetInheritedInput()->GetDatatype()
                                           : nullptr;
                type = inherited ? inherited->GetClass() : nullptr;
            }
            if (!type)
                continue;
            const char* catalog = model.GetClassCatalogID(type);
            try {
                Held<IDatatype> datatype(m_kernel.Services().CreateDatatype(catalog ? catalog : "kernel", type->GetID()));
                if (!datatype)
                    continue;
                output->SetDatatype(datatype.get());
                held.push_back(datatype);
            } catch (const IException&) {
            }
        }
    }

    static void SetRunning(IBlock* block, bool running)
    {
        if (auto* scheduling = dynamic_cast<CBlockSchedulingInfoImpl*>(Operations(block).GetSchedulingInfo()))
            scheduling->SetRunState(running ? 1 : 0);
    }

    void Renew(IBlock* block)
    {
        auto* inputs = Signature(block).GetInputs();
        for (std::int32_t i = 0; i < inputs->GetCount(); ++i)
            if (IDatatype* datatype = inputs->GetAt(i)->GetDatatype())
                datatype->SetCreationTime(m_clock.now);
    }

    void FireTriggers(IBlock* block)
    {
        for (const Parameter& parameter : m_parameters) {
            if (parameter.kind != ParameterKind::kTrigger || !parameter.runTime)
                continue;
            auto* parameters = Signature(block).GetParameters();
            if (!parameters->Contains(parameter.id.c_str()))
                continue;
            Held<IDatatype> fired(m_kernel.Services().CreateDatatype("kernel", "trigger"));
            fired->SetCreationTime(m_clock.now);
            try {
                Operations(block).SetParameterValue(parameters->GetItem(parameter.id.c_str()), fired.get());
            } catch (const IException& e) {
                if (Text(e.GetDescription()).empty())
                    m_faults->Add("firing " + parameter.id + " threw an exception without a text");
            }
        }
    }

    // A hook's answer: false with no message of the block's own is a fault.
    bool Heard(const char* hook, bool answer)
    {
        if (!answer && !m_messages->HasOwnMessage())
            m_faults->Add(std::string(hook) + " failed without a message of the block's own");
        return answer;
    }

    // The life of the block as the engine runs it; what it came to.
    std::string Life(IBlock* block, const std::function<void()>& whileRunning)
    {
        IBlockOperations& operations = Operations(block);
        std::vector<Held<IDatatype>> held;
        FeedInputs(block, held);
        MakeOutputs(block, held);
        SetRunning(block, true);
        ++m_clock.now;
        std::string outcome;
        using Phase = CEngineReports::Phase;
        m_messages->Calling("Init", Phase::Init);
        const bool initialised = Heard("Init", operations.Init(&m_clock, &m_engine, 0, 0));
        m_faults->Detail(kInitKey, initialised ? "1" : "0");
        if (!initialised)
            m_faults->Detail(kExecutedKey, "0");
        if (!initialised) {
            outcome = "Init refused";
        } else {
            // Outputs that Init declared or typed.
            MakeOutputs(block, held);
            m_messages->Calling("Check", Phase::Check);
            const bool checked = Heard("Check", operations.Check());
            if (checked)
                m_messages->Calling("Start", Phase::Start);
            if (!checked) {
                m_faults->Detail(kExecutedKey, "0");
                outcome = "Check refused";
            } else if (!Heard("Start", operations.Start())) {
                m_faults->Detail(kExecutedKey, "0");
                outcome = "Start refused";
            } else {
                int executed = 0;
                for (int i = 0; i < kExecutes; ++i) {
                    ++m_clock.now;
                    Renew(block);
                    m_messages->Calling(nullptr, Phase::Running);
                    if (i == 1) {
                        if (whileRunning)
                            whileRunning();
                        // A sound server's case fires none: a stop trigger
                        // would close the stream whose loss it is about.
                        if (!m_case || m_case->loss != Loss::kJackServer)
                            FireTriggers(block);
                    }
                    m_messages->Calling("Execute", Phase::Running);
                    executed += Heard("Execute", operations.Execute()) ? 1 : 0;
                }
                int more = 0;
                for (const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPeerLossSeconds);
                     m_toldYet && m_lossPending && !m_toldYet() && std::chrono::steady_clock::now() < until;
                     ++more) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ++m_clock.now;
                    Renew(block);
                    m_messages->Calling("Execute", Phase::Running);
                    executed += Heard("Execute", operations.Execute()) ? 1 : 0;
                }
                m_faults->Detail(kExecutedKey, std::to_string(kExecutes + more));
                outcome = "ran, " + std::to_string(executed) + " of " + std::to_string(kExecutes + more) +
                          " Executes true";
            }
            m_messages->Calling("Stop", Phase::Running);
            operations.Stop();
        }
        m_messages->Calling("Done", Phase::Running);
        operations.Done();
        m_messages->Calling(nullptr, Phase::Idle);
        SetRunning(block, false);
        return outcome;
    }

    Kernel& m_kernel;
    const ClassRun& m_run;
    const std::vector<Parameter>& m_parameters;
    MessageRecorder* m_messages = nullptr;
    CaseFaults* m_faults = nullptr;
    testing::ManualClock m_clock;
    testing::ManualEngineServices m_engine{m_clock};
    std::map<std::string, InputValue> m_choices;
    std::vector<std::pair<int, SweepValue>> m_needs;  // parameter, value: what Init needs
    std::map<std::string, std::vector<InputValue>> m_lists;  // input, the values it tries
    const Case* m_case = nullptr;                     // the case in hand
    std::function<void()> m_stopPeer;                 // the walk of losses: stops the class's peer
    std::function<bool()> m_peerGone;                 // whether the class's server went away once stopped
    std::function<bool()> m_toldYet;                  // whether the block told its peer's loss yet
    bool m_lossPending = false;                       // the peer was taken away, its loss not judged yet
    Qev::testing::JackServer* m_jack = nullptr;       // the child's JACK server, of the walk of a sound server
    std::string m_peerName;                           // what a message of the peer's loss names
    std::map<std::string, std::string> m_unmade;  // input, its class: inputs no value could be made for
    std::map<std::string, std::string> m_unmadeWhy;  // "catalog::class": why no value of it was made
};

// ---- Peers ---------------------------------------------------------------------

// A TCP port of loopback that no one listens on (the sender takes it at once).
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Every port the block's parameters declare (IsPort) and the run does not
// preset, preset to a free port of loopback: the machine's other processes
// (another walk's children, a server of the user's) may hold a default port,
// and a block that serves there would fail its Init for it, or a client
// talk to whatever serves there. The cases that set a port set it after.
void WithFreePorts(const std::vector<Parameter>& parameters, ClassRun& run)
{
    for (const Parameter& parameter : parameters) {
        if (!IsPort(parameter))
            continue;
        const bool preset = std::any_of(run.presets.begin(), run.presets.end(),
                                        [&](const std::string& entry) { return Split(entry).first == parameter.id; });
        if (preset)
            continue;
        if (const int port = FreeLoopbackPort(); port > 0)
            run.presets.push_back(parameter.id + "=" + std::to_string(port));
    }
}

// What the class's peer is (sweep_needs.h), started for the child's cases and
// ended before its kernel.
class Peers {
public:
    Peers() = default;
    Peers(const Peers&) = delete;
    Peers& operator=(const Peers&) = delete;
    ~Peers()
    {
        TakeAwayServer();
        if (!m_settingsFolder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_settingsFolder, ignored);
        }
        if (m_server)
            Operations(m_server.get()).DoneInstance();
        if (m_sender) {
            if (!m_senderStopped) {
                Operations(m_sender.get()).Stop();
                Operations(m_sender.get()).Done();
            }
            Operations(m_sender.get()).DoneInstance();
        }
    }

    bool HasSender() const { return static_cast<bool>(m_sender); }
    // The sender stopped, its connections closed (the walk of losses).
    void StopSender()
    {
        if (!m_sender || m_senderStopped)
            return;
        Operations(m_sender.get()).Stop();
        Operations(m_sender.get()).Done();
        m_senderStopped = true;
    }

    // The server of the walk of losses (LostAsAServer): whether one runs,
    // the port a message of its loss names, its taking away (the frame
    // server stopped, the relay to the broker closed) and whether it went.
    bool HasServer() const { return m_server || m_relay || m_stream || m_line; }
    std::string ServerPort() const
    {
        if (m_line)
            return kSerialLinePort;
        return std::to_string(m_relay ? m_relay->Port() : m_stream ? m_stream->Port() : m_serverPort);
    }
    void TakeAwayServer()
    {
        if (m_line)
            m_line->CloseMaster();
        if (m_relay)
            m_relay->Close();
        // A stream's sender goes once the stream began: its recording sent.
        if (m_stream && !m_streamTaken) {
            m_stream->WaitSent(kStreamStartBound);
            m_stream->Close();
            m_streamTaken = true;
        }
        if (m_server && !m_serverStopped) {
            Operations(m_server.get()).Stop();
            Operations(m_server.get()).Done();
            m_serverStopped = true;
        }
    }
    bool ServerGone() const
    {
        if (m_line)
            return !m_line->IsOpen();
        if (m_stream)
            return LoopbackRefuses(m_stream->Port());
        return m_relay ? m_relay->Refuses() : m_serverStopped && LoopbackRefuses(m_serverPort);
    }

    // Starts the peer (as the walk of losses has it, with `walk`); the texts
    // of its keys, or what kept it from starting in `unmet`.
    Substitutions Start(Peer peer, Kernel& kernel, std::vector<std::string>& unmet, bool walk = false)
    {
        switch (peer) {
        case Peer::kMidiPorts:
            return StartMidi(unmet);
        case Peer::kNetSender:
            return StartSender(kernel, unmet);
        case Peer::kBroker:
            return walk ? RelayedBroker(unmet) : Broker(unmet);
        case Peer::kFrameServer:
            return StartFrameServer(kernel, unmet);
        case Peer::kStreamSender:
            return StartStreamSender(kernel, unmet);
        case Peer::kSerialLine:
            return StartSerialLine(unmet);
        default:
            return {};
        }
    }

private:
    // The test run's broker behind a relay of the child's own, with a topic
    // of the child's own (other tests share the broker).
    Substitutions RelayedBroker(std::vector<std::string>& unmet)
    {
        Substitutions keys = Broker(unmet);
        if (keys.empty())
            return {};
        auto relay = std::make_unique<LoopbackRelay>();
        std::string why;
        if (!relay->Start(keys[0].second, std::atoi(keys[1].second.c_str()), why)) {
            unmet.push_back(why);
            return {};
        }
        m_relay = std::move(relay);
        return {{"broker_host", "127.0.0.1"},
                {"broker_port", std::to_string(m_relay->Port())},
                {"broker_destination", "sweep losses " + std::to_string(::getpid())}};
    }

    // A pseudo-terminal as the port COM1 of the module's settings, in a
    // settings folder of the child's own (the module reads its port table
    // afresh at each opening).
    Substitutions StartSerialLine(std::vector<std::string>& unmet)
    {
        char folder[] = "/tmp/qev_sweep_serial.XXXXXX";
        if (!::mkdtemp(folder)) {
            unmet.push_back("no settings folder for the serial line");
            return {};
        }
        m_settingsFolder = folder;
        ::setenv("XDG_CONFIG_HOME", folder, 1);
        auto line = std::make_unique<system::testing::PtyPair>();
        if (!line->IsOpen() || !system::testing::WriteSerialPortTable({{1, line->Path()}})) {
            unmet.push_back("no pseudo-terminal placed as " + std::string(kSerialLinePort));
            return {};
        }
        m_line = std::move(line);
        return {{"serial_port", kSerialLinePort}};
    }

    // A sender of a valid Matroska recording over TCP.
    Substitutions StartStreamSender(Kernel&, std::vector<std::string>& unmet)
    {
        char folder[] = "/tmp/qev_sweep_stream.XXXXXX";
        if (!::mkdtemp(folder)) {
            unmet.push_back("no folder for the stream's recording");
            return {};
        }
        const std::string made = MakeValidSample("mkv", folder);
        std::ifstream in(made, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        auto stream = std::make_unique<LoopbackStreamSender>();
        std::string why;
        if (made.empty() || bytes.str().empty()) {
            unmet.push_back("no Matroska recording could be made for the stream's sender");
            return {};
        }
        if (!stream->Start(bytes.str(), why)) {
            unmet.push_back(why);
            return {};
        }
        m_stream = std::move(stream);
        return {{"stream_url", "tcp://127.0.0.1:" + std::to_string(m_stream->Port())}};
    }

    // A video server in frame-protocol mode on a free port of loopback,
    // serving one picture it encoded at its first Execute.
    Substitutions StartFrameServer(Kernel& kernel, std::vector<std::string>& unmet)
    {
        const int port = FreeLoopbackPort();
        ClassRun server;
        server.catalogID = "system";
        server.classID = "video-server";
        server.presets = {"ip-address=127.0.0.1", "tcp-port=" + std::to_string(port)};
        std::string refused;
        m_server = MakeBlock(kernel, server, &refused);
        auto* parameters = Signature(m_server.get()).GetParameters();
        dynamic_cast<IBool&>(*parameters->GetItem("http-server")->GetDatatype()).SetValue(false);
        m_serverInput = Held<IDatatype>(kernel.Services().CreateDatatype("base", "image"));
        Held<IDatatypeInitInfo> layout(kernel.Services().CreateDatatypeInitInfo("base", "image"));
        auto& fields = dynamic_cast<IBaseImageInitInfo&>(*layout.get());
        fields.SetWidth(kPictureWidth);
        fields.SetHeight(kPictureHeight);
        fields.SetPixelModel(PIXEL_MODEL_8U);
        fields.SetColorModel(COLOR_MODEL_BGR);
        m_serverInput->Init(layout.get());
        Signature(m_server.get()).GetInputs()->GetItem("input0")->SetDatatype(m_serverInput.get());
        ++m_clock.now;
        if (port < 0 || !refused.empty() || !Operations(m_server.get()).Init(&m_clock, &m_engine, 0, 0)) {
            unmet.push_back("the video server on loopback did not start (port " + std::to_string(port) + ")");
            Operations(m_server.get()).Done();
            m_serverStopped = true;
            return {};
        }
        if (!Operations(m_server.get()).Start() || !Operations(m_server.get()).Execute()) {
            unmet.push_back("the video server on loopback did not encode its picture");
            TakeAwayServer();
            return {};
        }
        m_serverPort = port;
        return {{"server_host", "127.0.0.1"}, {"server_port", std::to_string(port)}};
    }

    Substitutions StartMidi(std::vector<std::string>& unmet)
    {
        m_midi = std::make_unique<system::testing::MidiLoop>();
        std::string why;
        if (!m_midi->Start(why, system::testing::MidiLoop::Server::kRunning)) {
            unmet.push_back("no MIDI ports: " + why);
            m_midi.reset();
        }
        return {};
    }

    // A sender of kernel ints; its port.
    Substitutions StartSender(Kernel& kernel, std::vector<std::string>& unmet)
    {
        const int port = FreeLoopbackPort();
        ClassRun sender;
        sender.catalogID = "system";
        sender.classID = "net_sender";
        sender.presets = {"TCP Port=" + std::to_string(port)};
        std::string refused;
        m_sender = MakeBlock(kernel, sender, &refused);
        IInputPinSignature* input = Signature(m_sender.get()).GetInputs()->GetItem("input_data");
        m_senderInput = Held<IDatatype>(kernel.Services().CreateDatatype("kernel", "int"));
        input->SetDatatype(m_senderInput.get());
        ++m_clock.now;
        if (port < 0 || !refused.empty() || !Operations(m_sender.get()).Init(&m_clock, &m_engine, 0, 0)) {
            unmet.push_back("the sender on loopback did not start (port " + std::to_string(port) + ")");
            Operations(m_sender.get()).Done();
            Operations(m_sender.get()).DoneInstance();
            m_sender = {};
            return {};
        }
        Operations(m_sender.get()).Start();
        return {{"sender_port", std::to_string(port)}};
    }

    // The test run's broker, "tcp://<host>:<port>".
    static Substitutions Broker(std::vector<std::string>& unmet)
    {
        const char* uri = std::getenv("QEV_BROKER_URI");
        static const std::regex address("tcp://([^:/]+):([0-9]+)/?");
        std::cmatch parts;
        if (!uri || !std::regex_match(uri, parts, address)) {
            unmet.push_back(uri ? "the broker's address \"" + std::string(uri) + "\" is no tcp://<host>:<port>"
                                : "no broker: QEV_BROKER_URI is not set (the test run's broker, scripts/services.sh)");
            return {};
        }
        return {{"broker_host", parts[1].str()}, {"broker_port", parts[2].str()}};
    }

    std::unique_ptr<system::testing::MidiLoop> m_midi;
    std::unique_ptr<LoopbackRelay> m_relay;
    std::unique_ptr<LoopbackStreamSender> m_stream;
    std::unique_ptr<system::testing::PtyPair> m_line;
    std::string m_settingsFolder;
    bool m_streamTaken = false;
    Held<IBlock> m_server;
    bool m_serverStopped = false;
    int m_serverPort = -1;
    Held<IDatatype> m_serverInput;
    Held<IBlock> m_sender;
    bool m_senderStopped = false;
    Held<IDatatype> m_senderInput;
    testing::ManualClock m_clock;
    testing::ManualEngineServices m_engine{m_clock};
};

HostileFiles MakeHostileFiles(const std::string& folder)
{
    HostileFiles files;
    files.fifo = folder + "/hostile.fifo";
    files.folder = folder + "/hostile-folder";
    files.device = "/dev/zero";
    files.missing = folder + "/missing-folder/missing.file";
    ::mkfifo(files.fifo.c_str(), 0600);
    ::mkdir(files.folder.c_str(), 0700);
    return files;
}

// The rate of the child's JACK server in the walk of a sound server: that of
// the sound the class gives out as its Init declares it (DeclaredSoundRate),
// found by a process of its own before the server starts, since the kernel's
// sound libraries look for the server as they load; the sweep's own rate
// for a class that gives out none.
std::int32_t SoundServerRate(const ClassRun& given, const ClassNeeds* needs, const Substitutions& values)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return kJackRate;
    const pid_t probe = ::fork();
    if (probe < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return kJackRate;
    }
    if (probe == 0) {
        ::close(ends[0]);
        // Nothing of the probe's starts a server of its own.
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        std::int32_t rate = 0;
        try {
            Kernel kernel(given.kernelLibrary, given.kernelFolder);
            std::vector<std::string> unmet;
            ClassRun run = given;
            if (needs) {
                for (const NeededDeviceName& device : needs->deviceNames)
                    kernel.Get().GetDeviceMapper()->MapVirtualDevice(device.catalog, device.deviceClass,
                                                                     device.physicalID, device.name);
                run = WithKnownNeeds(given, *needs, values, unmet);
            }
            std::vector<Parameter> parameters;
            {
                Held<IBlock> reference = MakeBlock(kernel, run);
                parameters = ParametersOf(kernel.Services(), reference.get());
                Operations(reference.get()).DoneInstance();
            }
            CaseRunner runner(kernel, run, parameters);
            runner.ChooseInputValues();
            if (run.giveNeeds)
                runner.ChooseNeeds();
            rate = runner.DeclaredSoundRate();
        } catch (...) {
            rate = 0;
        }
        const ssize_t written = ::write(ends[1], &rate, sizeof rate);
        ::_exit(written == sizeof rate ? 0 : 1);
    }
    ::close(ends[1]);
    std::int32_t rate = 0;
    pollfd answer{ends[0], POLLIN, 0};
    // A kernel's loading and one Init: seconds.
    constexpr int kProbeMilliseconds = 60000;
    const bool answered = ::poll(&answer, 1, kProbeMilliseconds) == 1 &&
                          ::read(ends[0], &rate, sizeof rate) == static_cast<ssize_t>(sizeof rate);
    ::close(ends[0]);
    if (!answered)
        ::kill(probe, SIGKILL);
    while (::waitpid(probe, nullptr, 0) < 0 && errno == EINTR) {
    }
    return answered && rate > 0 ? rate : kJackRate;
}

}  // namespace sweep_child

using namespace sweep_child;

int RunClass(const ClassRun& given)
{
    const ClassNeeds* needs = NeedsOf(given.catalogID, given.classID);
    Substitutions values = {{"work", given.workFolder}};
    if (needs)
        for (const char* variable : needs->environment) {
            const auto [name, value] = Split(Substituted(variable, values));
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    // The walk of a sound server: a JACK server of the child's own, before
    // the kernel, whose sound libraries look for the server as they load.
    Qev::testing::JackServer jack;
    std::string jackUnmet;
    if (given.losses && given.jackLosses &&
        !jack.Start(SoundServerRate(given, needs, values), kJackPeriod, Qev::testing::JackServer::Ready::kClient))
        jackUnmet = "no JACK server of the walk's own came up: " + Printable(jack.LogTail(3), 300);
    try {
        std::set_new_handler(&OnAllocationRefused);
        SetRefusedAllocationHandler(&OnCAllocationRefused);
        Kernel kernel(given.kernelLibrary, given.kernelFolder);
        // The peer and the device names before the first block: a device
        // class lists its devices on its first lookup.
        Peers peers;
        std::vector<std::string> unmet;
        ClassRun run = given;
        if (needs) {
            for (const NeededDeviceName& device : needs->deviceNames)
                kernel.Get().GetDeviceMapper()->MapVirtualDevice(device.catalog, device.deviceClass, device.physicalID,
                                                                 device.name);
            const Substitutions keys = peers.Start(given.losses ? PeerOfWalk(*needs) : needs->peer, kernel, unmet,
                                                   given.losses);
            values.insert(values.end(), keys.begin(), keys.end());
            run = WithKnownNeeds(given, *needs, values, unmet);
        }
        if (!jackUnmet.empty())
            unmet.push_back(jackUnmet);
        for (const std::string& why : unmet)
            Report(std::string("I -1\t") + kUnmetKey + "=" + why);
        const HostileFiles files = MakeHostileFiles(run.workFolder);
        std::vector<Parameter> parameters;
        {
            std::string refused;
            Held<IBlock> reference = MakeBlock(kernel, run, &refused);
            if (!refused.empty())
                throw std::runtime_error("the block refused the presets " + refused);
            parameters = ParametersOf(kernel.Services(), reference.get());
            for (Parameter& parameter : parameters)
                if (parameter.fileName)
                    for (const std::string& extension :
                         ExtensionsReadBeyondTheFilter(run.catalogID, run.classID, parameter.id))
                        if (std::find(parameter.extensions.begin(), parameter.extensions.end(), extension) ==
                            parameter.extensions.end())
                            parameter.extensions.push_back(extension);
            Operations(reference.get()).DoneInstance();
        }
        WithFreePorts(parameters, run);
        // The walk of losses takes the sender of a receiver away; a file
        // write refused raises no signal.
        const bool sender = needs && needs->peer == Peer::kNetSender && peers.HasSender();
        if (run.losses)
            std::signal(SIGXFSZ, SIG_IGN);
        // and the server its needs give it.
        const bool server = run.losses && !run.jackLosses && peers.HasServer();
        const std::vector<Case> cases = run.losses ? LossCasesOf(parameters, sender, run.jackLosses, server)
                                                   : CasesOf(parameters, files, run.workFolder);
        Report("N " + std::to_string(cases.size()));
        CaseRunner runner(kernel, run, parameters);
        if (jack.Pid() > 0)
            runner.SetJackServer(&jack);
        if (sender)
            for (const auto& [key, value] : values)
                if (key == "sender_port")
                    runner.SetPeer([&peers] { peers.StopSender(); }, value);
        if (server)
            runner.SetPeer([&peers] { peers.TakeAwayServer(); }, peers.ServerPort(),
                           [&peers] { return peers.ServerGone(); });
        runner.ChooseInputValues();
        if (run.giveNeeds)
            runner.ChooseNeeds();
        if (const std::string choices = runner.Choices(); !choices.empty())
            Report("I -1\t" + choices);
        for (std::size_t i = static_cast<std::size_t>(run.firstCase); i < cases.size(); ++i) {
            if (!run.onlyCase.empty() && cases[i].label != run.onlyCase)
                continue;
            const int index = static_cast<int>(i);
            g_case = index;
            ReportCase('B', index, cases[i].label);
            CaseFaults faults(index);
            if (index == 0) {
                int checked = 0;
                for (const std::string& fault : DefaultFaults(parameters, checked))
                    faults.Add(fault);
                faults.Detail(kDefaultsKey, std::to_string(checked));
            }
            const auto began = std::chrono::steady_clock::now();
            const std::string outcome = runner.Run(cases[i], faults);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
            faults.Detail(kSecondsKey, DoubleText(took.count()));
            ReportCase('E', index, outcome);
        }
        g_case = static_cast<int>(cases.size());
    } catch (const IException& e) {
        Report("F " + std::to_string(g_case) + "\t" + Printable(Text(e.GetDescription())));
        return 2;
    } catch (const std::exception& e) {
        Report("F " + std::to_string(g_case) + "\t" + e.what());
        return 2;
    }
    // What the process's own clients (the MIDI layer's, kept to its exit)
    // leave of the walk's server once it has ended: its name is this
    // child's alone.
    if (jack.Pid() > 0 || given.jackLosses) {
        jack.Stop();
        jack.RemoveFilesLeft();
    }
    Report("D");
    return 0;
}

namespace {

// Every block class of the kernel's catalogs as a host sees them, of every
// catalog or of those named (`only`), each given to `visit` with its ids; the
// number of catalogs walked. The kernel's errors end the walk with status 2,
// said on the error stream.
int WalkKernelClasses(const std::string& kernelLibrary, const std::string& kernelFolder,
                      const std::vector<std::string>* only,
                      const std::function<void(Kernel&, const ClassRun&)>& visit, std::size_t* walked = nullptr)
{
    try {
        Kernel kernel(kernelLibrary, kernelFolder);
        auto& catalogs = dynamic_cast<IKernelCatalogs&>(kernel.Services());
        IObjectClassCollection<ICatalog>* all = catalogs.GetCatalogs();
        std::size_t found = 0;
        for (std::int32_t i = 0; all && i < all->GetSize(); ++i) {
            ICatalog* catalog = all->GetAt(i);
            if (!catalog)
                continue;
            const std::string id = Text(catalog->GetID());
            if (only && std::find(only->begin(), only->end(), id) == only->end())
                continue;
            ++found;
            IObjectClassCollection<IBlockClass>* classes = catalog->GetBlockClasses();
            for (std::int32_t j = 0; classes && j < classes->GetSize(); ++j)
                if (IBlockClass* blockClass = classes->GetAt(j)) {
                    ClassRun run;
                    run.catalogID = id;
                    run.classID = Text(blockClass->GetID());
                    visit(kernel, run);
                }
        }
        if (walked)
            *walked = found;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}

// The classes of the kernel's catalogs as a host sees them, of every catalog
// or of those named.
int PrintKernelClasses(const std::string& kernelLibrary, const std::string& kernelFolder,
                       const std::vector<std::string>* only)
{
    std::size_t found = 0;
    const int status = WalkKernelClasses(
        kernelLibrary, kernelFolder, only,
        [](Kernel&, const ClassRun& run) { std::printf("%s\t%s\n", run.catalogID.c_str(), run.classID.c_str()); },
        &found);
    if (status == 0 && only && found < only->size()) {
        std::fprintf(stderr, "the kernel loaded %zu of the module's %zu catalogs\n", found, only->size());
        return 2;
    }
    return status;
}

}  // namespace

int ListOpenedFiles(const std::string& kernelLibrary, const std::string& kernelFolder)
{
    return WalkKernelClasses(kernelLibrary, kernelFolder, nullptr, [](Kernel& kernel, const ClassRun& run) {
        Held<IBlock> block;
        try {
            block = MakeBlock(kernel, run);
        } catch (const std::exception&) {
            return;  // a class the kernel makes no block of opens nothing here
        } catch (const IException&) {
            return;
        }
        const auto* declared = dynamic_cast<const IOpenedNames*>(&Signature(block.get()));
        auto* layouts = dynamic_cast<IBlockLayoutOperations*>(Operations(block.get()).GetLayout());
        auto* parameters = Signature(block.get()).GetParameters();
        for (std::int32_t k = 0; parameters && k < parameters->GetCount(); ++k) {
            IParameterPinSignature* parameter = parameters->GetAt(k);
            if (!dynamic_cast<IString*>(parameter->GetDatatype()))
                continue;
            const std::string id = Text(parameter->GetID());
            const std::uint32_t names = declared ? declared->GetOpenedNames(id.c_str()) : 0u;
            const IDatatypeLayout* layout = layouts ? layouts->GetParameterLayout(id.c_str()) : nullptr;
            const auto* file = dynamic_cast<const IFilenameDatatypeLayout*>(layout);
            const bool folder = (names & OpenedNameBit(OPENED_FOLDER)) != 0 ||
                                dynamic_cast<const IFoldernameDatatypeLayout*>(layout) != nullptr;
            // A URL is a file's name too where the parameter is chosen with a file dialog.
            const bool named = (names & OpenedNameBit(OPENED_FILE)) != 0 ||
                               ((names & OpenedNameBit(OPENED_URL)) != 0 && file) || (names == 0 && file);
            if (!folder && !named)
                continue;
            std::string extensions;
            if (file)
                for (const std::string& extension : FilterExtensions(Text(file->GetFilter())))
                    extensions += (extensions.empty() ? "" : ",") + extension;
            std::printf("%s\t%s\t%s\t%s\t%s\n", run.catalogID.c_str(), run.classID.c_str(), id.c_str(),
                        folder ? "folder" : file && file->GetSaveMode() ? "write" : "read", extensions.c_str());
        }
        Operations(block.get()).DoneInstance();
    });
}

int ListModuleClasses(const std::string& modulePath, const std::string& kernelLibrary,
                      const std::string& kernelFolder)
{
    void* module = ::dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 2;
    }
    auto signatureOf = reinterpret_cast<QevUserDll_GetDllSignature_t>(::dlsym(module, "QevUserDll_GetDllSignature"));
    if (IDllSignature* signature = signatureOf ? signatureOf(kEnglish) : nullptr) {
        const std::string catalog = Text(signature->GetCatalogID());
        auto* classes = signature->GetBlockClassInfos();
        for (std::int32_t i = 0; classes && i < classes->GetSize(); ++i)
            if (auto* info = classes->GetAt(i))
                std::printf("%s\t%s\n", catalog.c_str(), Text(info->GetID()).c_str());
        return 0;
    }
    // A module of the older kind builds its catalogs itself from its factory:
    // its classes are those of the catalogs the kernel made from it.
    auto factoryOf =
        reinterpret_cast<QevUserDll_GetCatalogFactory_t>(::dlsym(module, "QevUserDll_GetCatalogFactory"));
    ICatalogFactory* factory = factoryOf ? factoryOf() : nullptr;
    if (!factory) {
        std::fprintf(stderr, "%s has neither a signature nor a catalog factory\n", modulePath.c_str());
        return 2;
    }
    std::vector<std::string> catalogIDs;
    for (std::int32_t i = 0; i < factory->GetCatalogCount(); ++i)
        catalogIDs.push_back(Text(factory->GetCatalogID(i)));
    if (catalogIDs.empty()) {
        std::fprintf(stderr, "%s makes no catalog\n", modulePath.c_str());
        return 2;
    }
    return PrintKernelClasses(kernelLibrary, kernelFolder, &catalogIDs);
}

int ListKernelClasses(const std::string& kernelLibrary, const std::string& kernelFolder)
{
    return PrintKernelClasses(kernelLibrary, kernelFolder, nullptr);
}

int ListLossClasses(const std::string& kernelLibrary, const std::string& kernelFolder, bool jack)
{
    return WalkKernelClasses(kernelLibrary, kernelFolder, nullptr, [jack](Kernel& kernel, const ClassRun& run) {
        const ClassNeeds* needs = NeedsOf(run.catalogID, run.classID);
        bool lossy = !jack && needs && (needs->peer == Peer::kNetSender || LostAsAServer(PeerOfWalk(*needs)));
        try {
            Held<IBlock> block = MakeBlock(kernel, run);
            const std::vector<Parameter> parameters = ParametersOf(kernel.Services(), block.get());
            lossy = lossy || (jack ? MayTalkToSoundServer(parameters, block.get())
                                   : LossCasesOf(parameters, false).size() > 1);
            Operations(block.get()).DoneInstance();
        } catch (const IException&) {
            // Made by its own child, which says why it is not.
            lossy = true;
        } catch (const std::exception&) {
            lossy = true;
        }
        if (lossy)
            std::printf("%s\t%s\n", run.catalogID.c_str(), run.classID.c_str());
    });
}

}  // namespace Qev::sweep
