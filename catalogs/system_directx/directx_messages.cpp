#include "catalogs/system_directx/directx_messages.h"

#include "common/text/string_table.h"
#include "sdk/module_resources.h"

namespace Qev::directx {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_DIRECTX_INITIALIZATION_FAILED, kEnglish, "DirectX initialization failed.\n"},
    {IDS_DIRECTX_LIBRARIES_NOT_INITIALIZED, kEnglish, "DirectX libraries could not be initialized.\n"},
    {IDS_DIRECTX_EMULATION_MODE, kEnglish,
     "DirectX libraries will be initialized in emulation mode. Not all the functionalities will be available.\n"},
};

__attribute__((constructor(102))) void RegisterMessages() { RegisterModuleStringTable(&LookUpDirectXMessage); }

}  // namespace

const char* LookUpDirectXMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::directx
