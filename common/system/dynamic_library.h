#pragma once
// One loaded shared module and the functions it exports.
//
// The object owns the reference it took on the module and gives it back when
// it loads another module, on unload and when it is destroyed. Modules are
// loaded with every symbol bound at once and kept out of the global symbol
// scope, so two modules never see each other's symbols.
//
// The modules that a module depends on are found through the module's own
// run-time search path: the modules of this tree are linked with RUNPATH
// $ORIGIN, so their neighbours in the same folder are found wherever the
// folder lies. The dynamic loader does not read PATH; the load modes that
// put the module's folder into PATH change the environment variable for
// whatever else reads it (child processes, plug-ins that search PATH).
//
// One object is used by one thread at a time.

#include <string>

#include "common/system/module_path.h"

namespace tqc {

class dynamic_library {
public:
    // Load modes: what happens to PATH before the module is loaded. Any mode
    // other than the first two puts the folder at the end.
    enum : int {
        keep_path = 0,               // PATH is left alone
        prepend_folder_to_path = 1,  // the module's folder goes to the front of PATH
        append_folder_to_path = 2,   // the module's folder goes to the end of PATH
    };

    dynamic_library() = default;
    dynamic_library(const std::string& name, int mode);
    dynamic_library(const std::wstring& name, int mode);
    ~dynamic_library();

    dynamic_library(const dynamic_library&) = delete;
    dynamic_library& operator=(const dynamic_library&) = delete;
    dynamic_library(dynamic_library&& other) noexcept;
    dynamic_library& operator=(dynamic_library&& other) noexcept;

    // Gives back what is loaded, then loads the module named by a file name or
    // path. For a mode other than keep_path, the folder of an absolute name is
    // put into PATH first (a bare file name leaves PATH alone); that change
    // stays when the load fails. A failure throws std::runtime_error
    // "Failed to load library <name> due to the following error: '<reason>'."
    // with the loader's reason, and leaves nothing loaded. A wide name is
    // taken as UTF-32 and converted to UTF-8 first.
    void load(const std::string& name, int mode);
    void load(const std::wstring& name, int mode);

    void unload();

    // The module's handle (see module_path.h); null while nothing is loaded.
    HMODULE get_handle() const { return handle_; }

    // The address of an export; std::runtime_error "GetProcAddress failed"
    // when the module has no such export or nothing is loaded.
    void* get_proc_address(const std::string& name) const;

    // The address of an export, or null when there is no such export or
    // nothing is loaded.
    void* find_proc_address(const std::string& name) const;

private:
    void release() noexcept;

    std::string name_;               // the name the module was loaded with
    HMODULE handle_ = nullptr;       // the module's base address
    void* loader_handle_ = nullptr;  // the reference taken with dlopen
};

} // namespace tqc
