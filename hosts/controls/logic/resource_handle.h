#pragma once
// The current resource module of the controls: the module whose resource table
// the controls read when they are given a resource by number alone (a button's
// icons and tool-tip text). It starts as the program's own (the null handle);
// CTQSetLocalResHandle switches it for the lifetime of a scope.
#include "common/base/export.h"
#include "common/text/string_table.h"

namespace tqc {

QEV_EXPORT ModuleHandle GetResourceHandle() noexcept;
QEV_EXPORT void SetResourceHandle(ModuleHandle module) noexcept;

}  // namespace tqc

// Makes a module the current resource module; the destructor puts back the one
// that was current before.
class QEV_EXPORT CTQSetLocalResHandle {
 public:
    explicit CTQSetLocalResHandle(tqc::ModuleHandle module) noexcept;
    virtual ~CTQSetLocalResHandle();
    CTQSetLocalResHandle(const CTQSetLocalResHandle&) = delete;
    CTQSetLocalResHandle& operator=(const CTQSetLocalResHandle&) = delete;

 private:
    tqc::ModuleHandle m_saved;
};
