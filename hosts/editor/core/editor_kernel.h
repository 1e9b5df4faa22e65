#pragma once
// The editor's kernel: loading, creating and initialising it with the console's
// start-up transcript, the catalog statistics, the patch-storage extension map,
// the kernel's messages for the console, the kernel-properties commands, and
// the shut-down.
//
// Everything here is called on the GUI thread. The one long call of the
// start-up (the kernel's Initialize) goes through a runner that the program
// injects, so that the GUI lock can run it on its worker while the GUI thread
// waits; the default runs it in place.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/editor/core/console.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/msg_event_sinks.h"
#include "qev/IKernel.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IProfiler.h"

namespace Qev {
class CKernelLoader;
}

namespace qev::editor {

struct EditorSettings;

// The storage a file extension stands for; both ids empty when none does.
struct StorageRef {
    std::string catalogID;
    std::string classID;
    bool operator==(const StorageRef&) const = default;
};
using StorageExtensionMap = std::map<std::string, StorageRef>;

// The kernel's initialisation flags from the three catalog-class settings (the
// first, the kernel catalog, plays no part).
std::int32_t KernelInitFlags(const EditorSettings& settings);

// What the process-priority setting asks of the system: a nice value for idle
// (0), normal (1) and high (2), the real-time scheduler for 3; nothing for any
// other value.
struct ProcessPriority {
    bool realTime = false;
    int nice = 0;
};
std::optional<ProcessPriority> ProcessPriorityFor(int priorityClass);
// Applies the setting; a refusal of the system changes nothing and says nothing.
void ApplyProcessPriority(int priorityClass);

// The display counts as true colour from 24 bits per pixel; below, the console
// gets warning 30123 and start-up goes on.
bool CheckTrueColour(CConsole& console, int colourDepth);

// An object of a view named as text: the document's patch instance id in
// upper-case hex, the object's class name ("NULL" for none), the object's id in
// hex.
struct ObjectReference {
    std::uint64_t documentID = 0;
    std::string className;
    std::uint64_t objectID = 0;
};
std::string MakeObjectReference(std::uint64_t documentID, const char* className, std::uint64_t objectID);
// The class name in the reference of a block's view; its object id is the block's instance id.
inline constexpr const char* kBlockViewReferenceClass = "CBlockView";
// Nothing for an empty or malformed text (a missing part, a number that is not
// hexadecimal or does not fit 64 bits, a class name other than the expected one).
std::optional<ObjectReference> ParseObjectReference(const std::string& text, const std::string& expectedClassName);

// The About dialog's texts: the install information where present and not
// empty, else the program's version with " <Dev>" and "Standard Edition".
struct AboutTexts {
    std::string version;
    std::string edition;
    std::string kernelVersion;
};
AboutTexts MakeAboutTexts(const std::string& installedVersion, const std::string& installedEdition,
                          const std::string& productVersion, const std::string& kernelVersion);

// What holds objects of the kernel (the documents): told before the kernel
// goes, so that it lets them go while the kernel's code is still there.
class IKernelClient {
 public:
    virtual void OnKernelShutdown() = 0;

 protected:
    ~IKernelClient() = default;
};

class CEditorKernel {
 public:
    // Runs a long kernel call and returns when it has ended (or rethrows what it threw).
    using LongCallRunner = std::function<void(const std::function<void()>&)>;
    // Milliseconds of a monotonic clock (the start-up's stopwatch).
    using Stopwatch = std::function<double()>;
    // The console reference of a block's view object, or nothing when no open
    // document holds the block (its message is then dropped).
    using BlockReferenceFinder = std::function<std::optional<std::string>(const Qev::IObject* block)>;

    CEditorKernel(CConsole& console, Stopwatch stopwatch = nullptr, LongCallRunner runLong = nullptr);
    CEditorKernel(const CEditorKernel&) = delete;
    CEditorKernel& operator=(const CEditorKernel&) = delete;
    ~CEditorKernel();

    void SetBlockReferenceFinder(BlockReferenceFinder finder) { m_findBlock = std::move(finder); }
    // While Shutdown waits for the engines (the documents' and the kernel's
    // own, a remote client's among them), all of them asked to stop when it
    // begins: a block call that has not returned kShutdownGraceSeconds later
    // is given to the handler. The default names it on the error stream and
    // in the kernel's log and ends the program with kExitBlockNotReturned, as
    // the console does: the program is ending, and nothing else waits.
    using StuckCallHandler = std::function<void(const std::string& call)>;
    static constexpr double kShutdownGraceSeconds = 3.0;
    static constexpr int kExitBlockNotReturned = 251;
    void SetStuckCallHandler(StuckCallHandler handler) { m_stuckCall = std::move(handler); }
    // Begins that watch before Shutdown (the program's documents close
    // first); Shutdown begins it otherwise.
    void BeginShutdown();

    // Makes the calling thread (the GUI thread) the one the kernel's messages
    // are delivered on; the module locks must exist (Qev::CreateModuleMutexes).
    void AttachMessageSink();

    // Loads the kernel library (empty: the default beside the program),
    // creates and initialises the kernel, reports the catalogs and builds the
    // extension map. False after the console got the reason; what was made is
    // released by Shutdown.
    bool Start(const std::string& libraryPath, EditorSettings& settings);
    // Tells the clients first (in the reverse order of their coming), then
    // unregisters the message sink, detaches it, deinitialises and releases the
    // kernel and its services, and unloads the library.
    void Shutdown();

    // A client is told at Shutdown; it removes itself when it goes first.
    void AddClient(IKernelClient* client);
    void RemoveClient(IKernelClient* client) noexcept;

    Qev::IKernel* GetKernel() const noexcept { return m_kernel.get(); }
    Qev::IKernelServices* GetServices() const noexcept { return m_services.get(); }
    Qev::IProfiler* GetProfiler() const noexcept { return m_profiler; }
    Qev::IKernelEventDispatcher* GetEventDispatcher() const noexcept { return m_dispatcher; }
    // The source of the kernel's own messages.
    const Qev::IObject* KernelObject() const;
    const Qev::CKernelLoader* GetLoader() const noexcept { return m_loader.get(); }
    // The sink that the patch documents register for their patches too.
    Qev::IKernelEventDispatcher::IMessageCallback* GetMessageSink() noexcept;
    // A block's own messages reach the console while its view is on a canvas:
    // the view registers the sink for the block when it attaches and takes it
    // back when it leaves. The dispatcher hands a message only to the sinks of
    // its very source, so the patch's registration does not carry them (and a
    // message is printed once). Nothing happens without a kernel.
    void RegisterBlockMessages(const Qev::IObject* block);
    void UnregisterBlockMessages(const Qev::IObject* block);

    const StorageExtensionMap& GetStorageExtensionMap() const noexcept { return m_extensions; }
    StorageRef FindStorageForExtension(const std::string& extension) const;

    // Switches the profiler (when there is one) and stores the state in the
    // settings; without a profiler, asking for it prints 30141 and the setting
    // stays off.
    void ApplyProfiling(EditorSettings& settings);
    // The Profiling command: only with a profiler.
    void ToggleProfiling(EditorSettings& settings);

    // The kernel-properties commands after their file dialogs (Reset asks
    // first). A kernel failure shows an error box with the reason.
    void ExportKernelProperties(const std::string& path);
    void ImportKernelProperties(const std::string& path);
    void ResetKernelProperties();

 private:
    class MessageSink;
    class ShutdownWatch;

    void ReportCatalogStatistics();
    void BuildStorageExtensionMap();
    void OnKernelMessage(const Qev::IObject* source, int level, const std::string& text);

    CConsole& m_console;
    Stopwatch m_stopwatch;
    LongCallRunner m_runLong;
    BlockReferenceFinder m_findBlock;
    StuckCallHandler m_stuckCall;
    std::unique_ptr<ShutdownWatch> m_shutdownWatch;  // from BeginShutdown to the kernel's end
    std::unique_ptr<MessageSink> m_sink;
    bool m_sinkAttached = false;
    bool m_sinkRegistered = false;
    std::unique_ptr<Qev::CKernelLoader> m_loader;
    Qev::counted_ref<Qev::IKernel> m_kernel;
    Qev::counted_ref<Qev::IKernelServices> m_services;
    Qev::IKernelEventDispatcher* m_dispatcher = nullptr;
    Qev::IProfiler* m_profiler = nullptr;
    StorageExtensionMap m_extensions;
    std::vector<IKernelClient*> m_clients;
};

}  // namespace qev::editor
