// Start-up and shut-down of the module QevBaseDatatypes: its message table
// and FreeImage. The catalog SDK's own start-up runs first (priority 101).
#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/freeimage_support.h"
#include "kernel/objects/module.h"

namespace {

__attribute__((constructor(102))) void StartModule()
{
    Qev::SetModuleStringTable(&Qev::base::LookUpBaseMessage);
    Qev::base::StartFreeImage();
}

__attribute__((destructor(102))) void StopModule()
{
    Qev::base::StopFreeImage();
    tqc::UnregisterStringTable(Qev::GetModuleInstance());
}

}  // namespace
