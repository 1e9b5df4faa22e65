// Start-up and shut-down of the module QevBaseDatatypes: its message table
// and FreeImage. The catalog SDK's own start-up runs first (priority 101).
// The string-table registry is the module's own (the common library is
// compiled into it) and ends with it, so nothing is unregistered: at process
// exit its static objects are gone before this module's shut-down runs.
#include "catalogs/base_datatypes/base_messages.h"
#include "common/media/freeimage_library.h"
#include "kernel/objects/module.h"

namespace {

__attribute__((constructor(102))) void StartModule()
{
    Qev::SetModuleStringTable(&Qev::base::LookUpBaseMessage);
    Qev::media::StartFreeImage();
}

__attribute__((destructor(102))) void StopModule() { Qev::media::StopFreeImage(); }

}  // namespace
