#include "common/system/dynamic_library.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>
#include <boost/locale/encoding_utf.hpp>

#include "common/base/system_error.h"
#include "common/system/environment.h"
#include "common/system/loaded_module.h"
#include "common/system/normalised_path.h"

namespace fs = boost::filesystem;

namespace tqc {

namespace {

[[noreturn]] void ThrowLoadFailure(const std::string& name, const std::string& reason)
{
    throw std::runtime_error(
        (boost::format("Failed to load library %1% due to the following error: '%2%'.") % name % reason).str());
}

// What the loader says about its last failure, ending with a line break as
// the system's error texts do.
std::string LoaderReason()
{
    const char* reason = dlerror();
    return std::string(reason != nullptr ? reason : "unknown error") + "\n";
}

// What dlopen is given: a relative name with a folder part would be resolved
// against the current directory anyway; resolving it here (and dropping "."
// elements, which name nothing) makes the loader record the absolute file
// name, so the module's path stays right after the current directory changes.
// ".." elements are kept: through a link they may lead elsewhere than a
// text-only resolution would. When the current directory cannot be read the
// name goes to dlopen as it is.
std::string FileToOpen(const std::string& name)
{
    const fs::path file(name);
    if (!file.has_parent_path() || file.is_absolute())
        return name;
    fs::path absolute;
    try {
        for (const fs::path& element : MakeAbsolutePath(file))
            if (element != ".")
                absolute /= element;
    } catch (const std::runtime_error&) {
        return name;
    }
    return absolute.string();
}

} // namespace

dynamic_library::dynamic_library(const std::string& name, int mode)
{
    load(name, mode);
}

dynamic_library::dynamic_library(const std::wstring& name, int mode)
{
    load(name, mode);
}

dynamic_library::~dynamic_library()
{
    release();
}

dynamic_library::dynamic_library(dynamic_library&& other) noexcept
    : name_(std::exchange(other.name_, {}))
    , handle_(std::exchange(other.handle_, nullptr))
    , loader_handle_(std::exchange(other.loader_handle_, nullptr))
{
}

dynamic_library& dynamic_library::operator=(dynamic_library&& other) noexcept
{
    if (this != &other) {
        release();
        name_ = std::exchange(other.name_, {});
        handle_ = std::exchange(other.handle_, nullptr);
        loader_handle_ = std::exchange(other.loader_handle_, nullptr);
    }
    return *this;
}

void dynamic_library::load(const std::string& name, int mode)
{
    unload();

    const fs::path file(name);
    if (mode != keep_path && file.is_absolute() && file.has_parent_path()) {
        if (mode == prepend_folder_to_path)
            PrependFolderToPath(file.parent_path());
        else
            AppendFolderToPath(file.parent_path());
    }

    // dlopen takes the empty name for the executable; it names no module here.
    if (name.empty() || name.find('\0') != std::string::npos)
        ThrowLoadFailure(name, GetSystemErrorText(ERROR_INVALID_NAME));
    std::unique_ptr<void, int (*)(void*)> reference(dlopen(FileToOpen(name).c_str(), RTLD_NOW | RTLD_LOCAL), dlclose);
    if (!reference)
        ThrowLoadFailure(name, LoaderReason());

    handle_ = detail::ModuleBaseOf(reference.get());
    loader_handle_ = reference.release();
    name_ = name;
}

void dynamic_library::load(const std::wstring& name, int mode)
{
    // A name that cannot be converted fails the load like any other failure.
    unload();
    load(boost::locale::conv::utf_to_utf<char>(name, boost::locale::conv::stop), mode);
}

void dynamic_library::unload()
{
    release();
    handle_ = nullptr;
    loader_handle_ = nullptr;
    name_.clear();
}

void dynamic_library::release() noexcept
{
    if (loader_handle_ != nullptr)
        dlclose(loader_handle_);
}

void* dynamic_library::get_proc_address(const std::string& name) const
{
    void* address = find_proc_address(name);
    if (address == nullptr)
        throw std::runtime_error("GetProcAddress failed");
    return address;
}

void* dynamic_library::find_proc_address(const std::string& name) const
{
    if (loader_handle_ == nullptr || name.find('\0') != std::string::npos)
        return nullptr;
    return dlsym(loader_handle_, name.c_str());
}

} // namespace tqc
