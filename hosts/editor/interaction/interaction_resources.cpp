#include "hosts/editor/interaction/interaction_resources.h"

#include <mutex>
#include <string>

#include "common/files/module_resources.h"
#include "hosts/controls/shared_resources.h"

// The table made from resources/ at build time (cmake/resource_table.cmake).
extern const tqc::ResourceData kInteractionResources[];
extern const std::size_t kInteractionResourcesCount;

namespace {

const char kModule = 0;
const tqc::ModuleResourceTable kTable = {kInteractionResources, kInteractionResourcesCount, nullptr, 0};
// The key the texts are enciphered with (resources/make_resources.py).
constexpr const char* kTextResourceKey = "Qevra.Editor.Texts";

void Register()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The controls read pictures through their own registry, the texts are read here.
        tqc::RegisterControlsResources(InteractionResourceModule(), &kTable);
        tqc::RegisterModuleResources(InteractionResourceModule(), &kTable);
    });
}

}  // namespace

tqc::ModuleHandle InteractionResourceModule() { return &kModule; }

QImage InteractionPicture(unsigned id, const char* type)
{
    Register();
    return tqc::LoadResourceImage(InteractionResourceModule(), id, type);
}

QString InteractionText(unsigned id)
{
    Register();
    CTQString text;
    const std::string name = "#" + std::to_string(id);
    if (!tqc::LoadResourceText(text, name.c_str(), kScrambledTextType, InteractionResourceModule(), kTextResourceKey))
        return {};
    return QString::fromUtf8(text.GetString(), text.GetLength());
}
