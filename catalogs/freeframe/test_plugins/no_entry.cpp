// A shared object that is no FreeFrame plug-in: it exports no "plugMain".
#include <cstdint>

#include "common/base/export.h"

QEV_EXTERN_C std::uintptr_t plugMainNot(std::uint32_t code, std::uintptr_t, std::uintptr_t) { return code; }
