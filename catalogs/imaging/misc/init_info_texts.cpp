#include "catalogs/imaging/misc/init_info_texts.h"

#include <memory>

namespace Qev {

bool SameInitInfos(IDatatypeInitInfo* first, IDatatypeInitInfo* second)
{
    if (!first || !second)
        return !first && !second;
    return first->IsEqual(second);
}

std::string InitInfoText(IDatatypeInitInfo* initInfo)
{
    if (!initInfo)
        return {};
    const auto release = [initInfo](char* text) { initInfo->FreeSerializeText(text); };
    const std::unique_ptr<char, decltype(release)> text(initInfo->SerializeAsText(), release);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace Qev
