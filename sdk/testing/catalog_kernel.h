#pragma once
// Catalog modules in the kernel library, as a host reaches them: one kernel
// for the test program, with the modules that the test program names
// registered in a kernel folder of its own; blocks made by class id and driven
// through their life hooks on a clock the test sets, or run in patches by the
// kernel's engine.
//
// All of it is compiled once, in the library qev_catalog_test_kernel; a test
// program compiles only sdk/testing/catalog_kernel_modules.cpp, with
// QEV_TEST_CATALOG_MODULES (the paths of the modules to register, separated
// by "|") and, to have its modules' devices mapped as a host has them,
// QEV_TEST_DEVICE_MAP. qev_add_test and qev_add_bench link the library to a
// program that lists that source.
#include <dlfcn.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"
#include "kernel/blocks/testing/manual_clock.h"
#include "kernel/core/counted_ref.h"
#include "qev/IBlockOperations.h"
#include "qev/IDllSignature.h"
#include "qev/IEngine.h"
#include "qev/IKernel.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPatch.h"
#include "qev/IPinSignatures.h"

namespace Qev::testing {

template <class T>
using Held = counted_ref<T>;

// What the test program's own compilation gives (catalog_kernel_modules.cpp):
// the modules its kernel registers, "|" between paths, and whether the kernel
// maps their devices.
const char* TestCatalogModules();
bool TestMapsDevices();

// The kernel of the test program (made on first use, ended at exit).
IKernel& TestKernel();
IKernelServices& Services();
// The kernel's event dispatcher, where tests register for a block's events.
IKernelEventDispatcher& Dispatcher();
const tqc::testing::TestFolder& KernelFolder();

IBlockSignatureOperations& Pins(IBlock* block);

// Runs the checks in a child process that loads the module alone (a module
// builds its class infos once, in the first language it is asked for); the
// test fails when a check fails there or the module does not load.
//
// The child is this test program started afresh on the test alone (not a
// copy of this process, which earlier tests may have left with libraries
// loaded and modules asked): the whole test runs there, this call (the N-th
// of the test) with its checks and the test's other calls skipped, and its
// verdict is the child's exit status. What the test does before the call
// must therefore not load the module nor start the test kernel.
void InOwnProcess(const char* modulePath, const std::function<void(void* module)>& checks);

// A copy of a catalog module in the folder, which no process of the test has
// loaded yet, laid out as the build's kernel folder is: the copy in its
// "Catalogs" folder and the libraries beside the module's own folder linked
// beside that one, so that the copy finds what it was linked with whatever
// the test program itself maps. Its path.
std::string FreshModuleCopy(const tqc::testing::TestFolder& folder, const std::string& module);
// The same without a module: the checks run in a fresh process of their own
// (for what the test kernel's start loads, for instance).
void InOwnProcess(const std::function<void()>& checks);

// Ends this test program at once with its verdict so far (1 when a check
// failed, else 0), past the destructors of its objects: for a process whose
// libraries keep threads that may outlive them. Its output is flushed and
// the test folders it made (the test kernel's among them) removed first.
[[noreturn]] void ExitWithVerdict();

// An entry point that the module loaded by InOwnProcess exports, as a
// function of type F (null when it has none).
template <class F>
F ModuleExport(void* module, const char* name)
{
    return reinterpret_cast<F>(::dlsym(module, name));
}
// The files mapped into this process (/proc/self/maps), to tell which
// libraries a module brought.
std::string MappedFiles();

// The module's signature for the language, through its exports.
IDllSignature* ModuleSignature(void* module, std::int32_t language);

// The ids of the class infos of a signature's collection.
template <class C>
std::set<std::string> ClassIDs(C* collection)
{
    std::set<std::string> ids;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i)
        ids.insert(collection->GetAt(i)->GetID());
    return ids;
}

// The size and depth of the module's bitmap resource of that id, as its info
// header gives them; a test failure, and zeros, unless the module has it and
// it is a device-independent bitmap without compression whose image size,
// after the header and the palette, ends the resource (the size check of the
// description cache).
struct BitmapFormat {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bits = 0;
    std::uint32_t paletteEntries = 0;
};
BitmapFormat ModuleBitmapFormat(void* module, std::uint32_t id);
// The bytes of the module's bitmap resource of that id; a test failure, and
// none, unless the module has it.
std::vector<std::uint8_t> ModuleBitmapBytes(void* module, std::uint32_t id);

// The language asked for, the one the module answers with, and the name and
// description of its catalog record in that language.
struct CatalogRecordCase {
    std::int32_t language;
    std::int32_t answered;
    const char* name;
    const char* description;
};
inline void PrintTo(const CatalogRecordCase& record, std::ostream* out)
{
    *out << record.language << " answered in " << record.answered;
}
// The author ids a class info of a module's signature names, in order.
template <class Info>
std::vector<std::string> AuthorsOf(const Info& info)
{
    std::vector<std::string> authors;
    for (std::int32_t i = 0; i < info.GetAuthors()->count; ++i)
        authors.emplace_back(info.GetAuthors()->items[i]);
    return authors;
}

// A test failure unless the module's signature for the case's language is
// the catalog's record of the case, with the catalog's bitmap.
void ExpectCatalogRecord(void* module, const char* catalogID, std::int32_t bitmap, const CatalogRecordCase& record);

// A block class as a module's signature lists it, in the module's only
// language, with the company and licence of catalog "base".
struct BlockClassRow {
    const char* id;
    const char* name;
    const char* description;
    const char* library;  // its category paths, ";" between them
    std::uint32_t bitmap;
    const char* company = "sorvel";
};
// A test failure unless the module's signature for the language holds
// exactly these block classes in this order, of catalog "base", the row's
// company and licence "dedo_rerover", each with its bitmap resource of
// `bitmapWidth` pixels.
void ExpectBlockClassRows(void* module, std::int32_t language, const std::vector<BlockClassRow>& rows,
                          std::int32_t bitmapWidth);
// A test failure unless the kernel lists each row's class in the catalog,
// with its name and a bitmap, filed in the catalog's library tree at exactly
// the category paths of its row.
void ExpectBlockClassesListed(const char* catalogID, const std::vector<BlockClassRow>& rows);

// A new init info of a kernel matrix class of that size.
Held<IDatatypeInitInfo> MatrixInitInfo(const char* classID, std::int32_t rows, std::int32_t columns);

// A new value on an input: a creation time that no earlier call gave (the
// time returned).
TIME Renew(IDatatype* input);

// One block made by class id (of catalog "base" unless another is named), its
// inputs fed with datatypes the test sets, its outputs given objects as the
// engine gives them, and its messages, signature changes and picture changes
// recorded.
class DrivenBlock final : public IKernelEventDispatcher::IMessageCallback,
                          public IKernelEventDispatcher::IBlockSignatureChangedCallback,
                          public IKernelEventDispatcher::IBitmapChangedCallback {
public:
    explicit DrivenBlock(const char* classID, const char* catalogID = "base");
    ~DrivenBlock();
    DrivenBlock(const DrivenBlock&) = delete;
    DrivenBlock& operator=(const DrivenBlock&) = delete;

    IBlock* Block() const { return m_block.get(); }
    IBlockOperations& Operations() const { return *m_operations; }

    // Inputs: a new datatype of the class (of catalog "kernel" unless another
    // is named) on the input (outputs in place share it).
    IDatatype* Feed(const char* inputID, const char* classID, const char* catalogID = "kernel");
    void FeedString(const char* inputID, const std::string& text);
    // A new kernel matrix ("int-matrix" or "double-matrix") of that size on the input.
    IDatatype* FeedMatrix(const char* inputID, const char* classID, std::int32_t rows, std::int32_t columns);
    // A new temporal data of the base datatypes module (or a time series of
    // another of its classes) on the input: `channels` channels of the
    // samples given channel after channel, at the sampling rate, with the
    // value range -100 .. 100.
    IDatatype* FeedTemporalData(const char* inputID, const std::vector<double>& samples, std::int32_t channels,
                                double rate = 100.0, const char* classID = "temporal_data");
    // Parameters, set as a user sets them; the block's answer.
    bool SetString(const char* id, const std::string& text);
    bool SetInt(const char* id, std::int32_t value);
    bool SetBool(const char* id, bool value);
    bool SetDouble(const char* id, double value);
    bool FireTrigger(const char* id);
    // A parameter value of a kernel class, initialised with the init info
    // (none: not initialised) and filled by the function.
    bool SetValue(const char* id, const char* classID, IDatatypeInitInfo* initInfo,
                  const std::function<void(IDatatype*)>& fill, const char* catalogID = "kernel");
    std::int32_t GetInt(const char* id);
    // Writes the number into the parameter's value as a patch file written
    // without its domain holds it, past what a set takes (the block's own
    // checks at Init and at each activation meet it).
    void HoldInt(const char* id, std::int32_t value);

    // Init, Check and Start (outputs without an object get one of their class
    // first, but for generic ones, whose class the block's Init gives); Init's
    // answer, then the others'.
    bool Start();
    // Init alone, as Start makes it; the next Start then makes only the Check
    // and the Start (what changes between a block's Init and its Start).
    bool Init();
    // One activation at a later clock time; Execute's answer.
    bool Execute();
    void Finish();
    // The engine's clock: each Execute moves it on by one tick first.
    ManualClock& Clock() { return m_clock; }

    // Called whenever the block signals, inside Execute, that an output has
    // a new value (the engine services' ExecuteAfterPin).
    void OnOutputSignalled(std::function<void()> heard)
    {
        m_engine.afterPin = [heard = std::move(heard)](IBlockPin*) { heard(); };
    }

    IDatatype* Output(const char* id) const;
    std::string OutputString(const char* id = "output_string") const;
    std::vector<std::string> OutputList(const char* id) const;
    // Whether the output got a new value (creation time) since the last call.
    bool Renewed(const char* id);

    std::vector<std::string> messages;  // "<level>: <text>"
    // For messages that a thread of the block posts: waits up to 20 s for one
    // that holds the text; a copy of them all.
    bool WaitForMessage(const std::string& part);
    std::vector<std::string> Messages();
    // What the block reported as lost for the run (IEngineRunReport), in
    // order, from any thread.
    std::vector<std::string> RunFailures();
    int signatureChanges = 0;
    int bitmapChanges = 0;

    void OnMessage(const IObject*, IKernelEventDispatcher::EMessageLevel level, const char* text) override;
    void OnBlockSignatureChanged(const IObject*, const IBlockSignature*) override { ++signatureChanges; }
    void OnBitmapChanged(const IObject*, const IBlockLayout*) override { ++bitmapChanges; }

private:
    void ShareInPlace(const char* inputID);
    // The outputs' objects and the block's Init, for Init and Start.
    bool MakeInit();

    Held<IBlock> m_block;
    IBlockOperations* m_operations;  // the block's, cast once as the engine does
    std::vector<Held<IDatatype>> m_datatypes;
    ManualClock m_clock;
    ManualEngineServices m_engine{m_clock};
    bool m_started = false;
    bool m_initialisedOnly = false;  // by Init, for the next Start
    std::vector<std::pair<std::string, TIME>> m_seen;
    std::mutex m_messagesLock;
    std::vector<std::string> m_runFailures;  // under m_messagesLock
};

// The parameter-enabled events of a block while this lives, in order: the
// parameter's id and "+" (enabled) or "-" (disabled).
class EnabledEvents final : public IKernelEventDispatcher::IParameterEnabledCallback {
public:
    explicit EnabledEvents(IBlock* block) : m_block(block) { Dispatcher().RegisterParameterEnabledCallback(block, this); }
    ~EnabledEvents() { Dispatcher().UnregisterParameterEnabledCallback(m_block, this); }
    EnabledEvents(const EnabledEvents&) = delete;
    EnabledEvents& operator=(const EnabledEvents&) = delete;
    void OnParameterEnabled(const IObject*, const char* id, bool enabled) override
    {
        events.push_back(std::string(id) + (enabled ? "+" : "-"));
    }
    std::vector<std::string> events;

private:
    IBlock* m_block;
};

// The repaints a display block asks of its window while this lives (its
// owner-drawn-area-changed events).
class Repaints final : public IKernelEventDispatcher::IOwnerDrawnAreaChangedCallback {
public:
    explicit Repaints(IBlock* block) : m_block(block) { Dispatcher().RegisterOwnerDrawnAreaChangedCallback(block, this); }
    ~Repaints() { Dispatcher().UnregisterOwnerDrawnAreaChangedCallback(m_block, this); }
    Repaints(const Repaints&) = delete;
    Repaints& operator=(const Repaints&) = delete;
    void OnOwnerDrawnAreaChanged(const IObject*) override { ++count; }
    int count = 0;

private:
    IBlock* m_block;
};

// A patch run by the kernel's engine: blocks added by (catalog id, class id).
class RunningPatch {
public:
    RunningPatch();
    ~RunningPatch();
    IBlock* Add(const char* catalogID, const char* classID, const char* label);
    void Link(IBlock* from, const char* output, IBlock* to, const char* input);
    IPatch& Patch() const { return *m_patch.get(); }
    bool Start();
    // Ends the passes (the engine's Stop, which waits for the pass in hand)
    // and leaves the run's objects as the last pass left them, to be read
    // without a pass writing them meanwhile, until Stop.
    void Halt();
    void Stop();
    // Waits up to 20 s for the condition; its last answer.
    static bool WaitFor(const std::function<bool()>& condition);

private:
    Held<IPatch> m_patch;
    Held<IEngine> m_engine;
    bool m_running = false;
    bool m_halted = false;
};

std::string StringOf(IBlock* block, const char* outputID);
// The ids of the block's inputs, and of its outputs, in their order.
std::vector<std::string> InputIDs(IBlock* block);
std::vector<std::string> OutputIDs(IBlock* block);

// The patch saved in the XML patch format at the path, its text edited by the
// function (when given), and loaded again into a new patch.
Held<IPatch> SavedAndLoaded(IPatch& patch, const std::string& path,
                            const std::function<std::string(std::string)>& edit = nullptr);
// The document without the element of the stored parameter `id` (a test
// failure when it has none).
std::string WithoutParameter(const std::string& document, const std::string& id);
// The text with the first `from` in it replaced by `to` (a test failure when
// it holds none), for editing a stored patch.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to);
// The document without the element of the stored output `id` (a test
// failure when it has none).
std::string WithoutOutput(const std::string& document, const std::string& id);
// The block of the label in the patch, or null.
IBlock* Labelled(IPatch& patch, const char* label);
// The block saved in a patch whose text has lost the in-place id of its
// output, and loaded again: a test failure unless the block declared its
// signature afresh, the output in place of its input again.
void ExpectInPlaceIdRestored(const char* catalogID, const char* classID, const char* outputID, const char* inputID,
                             const tqc::testing::TestFolder& folder);

// A parameter of any block set as a user sets it (a new datatype of the kernel
// class, filled by the function); the block's answer.
bool SetParameter(IBlock* block, const char* id, const char* classID, const std::function<void(IDatatype*)>& fill);
bool SetString(IBlock* block, const char* id, const std::string& text);
bool SetInt(IBlock* block, const char* id, std::int32_t value);
bool SetBool(IBlock* block, const char* id, bool value);
bool SetDouble(IBlock* block, const char* id, double value);
std::string ParameterText(IBlock* block, const char* id);
// The text form of the block's private data.
std::string PrivateDataText(IBlock* block);
std::int32_t ParameterInt(IBlock* block, const char* id);

// Example patches. The document without the instance ids of blocks and patch pins
// and without the comments, which a patch written again renews.
std::string WithoutInstanceIds(const std::string& document);
// Runs the program that writes an example patch (`<writer> <kernel library>
// <path>`) into the folder, under the name of the example; a test failure
// when it fails or when the example's document is not the one written (but
// for the instance ids). The path written.
std::string WrittenLikeExample(const std::string& writer, const std::string& example,
                               const tqc::testing::TestFolder& folder);
// The test kernel's folder with the kernel library (and the libraries that
// stand beside it) linked in: the library for a console's "--kernel=", so
// that it runs on the test kernel's folder and its registered modules.
std::string ConsoleKernelLibrary();
// The command that runs the patch once by the console host on the test
// kernel's folder: no window, at most `seconds`, its log on the standard output.
std::vector<std::string> ConsoleRunOnce(const std::string& console, const std::string& patch, int seconds);
// The patch run twice by the console host (no window, `seconds` each); a
// test failure when the console does not end with 0, does not initialise it
// twice, or writes to its standard error. Its standard output stays in the
// folder's "run.out"; options go to the console after the defaults. The run
// time counts from each run's beginning, the patch's Init included: the
// default leaves a loaded machine room for an Init that loads libraries.
// With `runErrors`, the patch ran with errors: the console ends with the
// status of a run whose blocks reported errors (249), and its standard error
// holds one line for each text given (a part of the block's error line).
void ExpectRunsInConsole(const std::string& console, const std::string& patch, const tqc::testing::TestFolder& folder,
                         const std::vector<std::string>& options = {}, double seconds = 1.0,
                         const std::vector<std::string>& runErrors = {});

}  // namespace Qev::testing
