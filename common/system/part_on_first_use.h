#pragma once
// A shared object of the system's own that a module loads the first time it
// takes a path that needs it, rather than at its own start: the libraries the
// part links are mapped, relocated and started only then, and never in a
// process that does not take that path. A catalog module's implementation
// part (sdk/implementation_part.h) and the XML part (common/files/xml_part.h)
// are loaded this way.
//
// The part is loaded once, by whichever thread needs it first (the others
// wait for it), resolved for every function it must export, and then stays
// loaded to the end of the process (RTLD_NODELETE): objects it made may be
// released by the process's last static destructors. A part that cannot be
// loaded, or that lacks an export, is tried again the next time it is needed:
// the file may have been put back.
//
// An object of this class is meant to live in static storage that is never
// destroyed (its users place it there), so that it may still be asked at
// process exit; it holds nothing on the heap, so that a module unloaded with
// it leaves nothing behind.
#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tqc {

// The part could not be loaded: its file as given to the loader, and either
// the loader's reason or the export it lacks.
struct PartLoadError : std::runtime_error {
    PartLoadError(std::string file, std::string reason, std::string missingExport);
    std::string file;
    std::string reason;         // the loader's reason; empty when an export is missing
    std::string missingExport;  // empty when the loader refused the file
};

class PartOnFirstUse {
public:
    // The part's file, worked out when it is first needed: a path (a name
    // alone would be looked for on the run path of whatever calls the loader,
    // which under the sanitizers is their wrapper of it).
    using FileFunction = std::string (*)();

    // The most exports a part may be asked for.
    static constexpr std::size_t kMostExports = 4;

    // `exports` are the names the part must export (at most kMostExports), in
    // the order Exports gives them.
    PartOnFirstUse(FileFunction file, std::initializer_list<const char*> exports);
    PartOnFirstUse(const PartOnFirstUse&) = delete;
    PartOnFirstUse& operator=(const PartOnFirstUse&) = delete;

    // The addresses of the exports, loading the part the first time; a
    // PartLoadError when it cannot be loaded.
    void* const* Exports();
    // Whether the part is loaded (then Exports does not load or wait).
    bool IsLoaded() const noexcept { return m_loaded.load(std::memory_order_acquire) != nullptr; }
    // How many times the part was loaded by this object: 0, then 1 for good.
    int LoadCount() const noexcept { return m_loads.load(std::memory_order_acquire); }

private:
    FileFunction m_file;
    std::array<const char*, kMostExports> m_names{};
    std::array<void*, kMostExports> m_addresses{};
    std::size_t m_count = 0;
    std::mutex m_lock;
    std::atomic<void* const*> m_loaded{nullptr};
    std::atomic<int> m_loads{0};
};

}  // namespace tqc
