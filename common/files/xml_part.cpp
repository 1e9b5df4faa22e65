#include "common/files/xml_part.h"

#include <dlfcn.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "common/system/part_on_first_use.h"

namespace tqc {

namespace {

// What the part exports (common/files/xml_part/xml_part_entry.cpp).
using GetPartFunction = const XmlPart* (*)();
constexpr const char* kGetPartExport = "QevXml_GetPart";

// The part the process has loaded already, by its name (one part serves every
// module of a process), else the part beside the module that holds this code
// (the kernel library, a program) or in the folder above it (a catalog module
// in the kernel folder's "Catalogs"): a path of its own, not the loader's
// search, which a process whose dlopen is wrapped (the sanitizers') makes from
// the wrapper's folder.
std::string PartFile()
{
    namespace fs = std::filesystem;
    if (void* loaded = dlopen(kXmlPartFile, RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(loaded);
        return kXmlPartFile;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&PartFile), &info) == 0 || !info.dli_fname)
        return kXmlPartFile;
    const fs::path folder = fs::path(info.dli_fname).parent_path();
    std::error_code error;
    const fs::path above = folder.parent_path() / kXmlPartFile;
    for (const fs::path& candidate : {folder / kXmlPartFile, above})
        if (fs::exists(candidate, error))
            return candidate.string();
    // Missing: where it belongs, for the loader's reason.
    return (folder.filename() == "Catalogs" ? above : folder / kXmlPartFile).string();
}

// Never destroyed: a settings store may be closed by a static destructor of
// the process after this module's statics are gone.
PartOnFirstUse& Part()
{
    alignas(PartOnFirstUse) static unsigned char storage[sizeof(PartOnFirstUse)];
    static PartOnFirstUse* part = new (storage) PartOnFirstUse(&PartFile, {kGetPartExport});
    return *part;
}

}  // namespace

const XmlPart& GetXmlPart()
{
    try {
        return *reinterpret_cast<GetPartFunction>(Part().Exports()[0])();
    } catch (const PartLoadError& e) {
        throw XmlPartUnavailable("The XML part " + std::string(e.what()));
    }
}

bool IsXmlPartLoaded() noexcept { return Part().IsLoaded(); }

int XmlPartLoadCount() noexcept { return Part().LoadCount(); }

}  // namespace tqc
