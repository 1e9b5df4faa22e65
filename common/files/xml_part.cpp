#include "common/files/xml_part.h"

#include <new>

#include "common/system/part_on_first_use.h"

namespace tqc {

namespace {

// What the part exports (common/files/xml_part/xml_part_entry.cpp).
using GetPartFunction = const XmlPart* (*)();
constexpr const char* kGetPartExport = "QevXml_GetPart";

std::string PartFile() { return kXmlPartFile; }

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
