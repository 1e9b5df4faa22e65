#include "kernel/library/kernel_module.h"

#include <array>
#include <span>

#include "kernel/blocks/block_messages.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/core/core_messages.h"
#include "kernel/core/kernel_impl.h"
#include "kernel/datatypes/datatype_messages.h"
#include "kernel/engine/engine_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/kernel_factories.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/patch/patch_messages.h"

namespace Qev {

namespace {

template <const tqc::StringTableEntry* (*entries)(std::size_t&) noexcept>
std::span<const tqc::StringTableEntry> TableOf()
{
    std::size_t count = 0;
    const tqc::StringTableEntry* first = entries(count);
    return {first, count};
}

// The tables of the kernel's parts, searched in this order.
const tqc::StringTableIndex& KernelStringIndex()
{
    static const tqc::StringTableIndex index{
        CoreStringTableEntries(),
        CatalogStringTableEntries(),
        TableOf<&KernelFactoryStringTableEntries>(),
        TableOf<&datatype_messages::Entries>(),
        TableOf<&patch_messages::Entries>(),
        TableOf<&engine_messages::Entries>(),
        TableOf<&block_messages::Entries>(),
    };
    return index;
}

// Runs when the library is loaded, before its static objects are made.
__attribute__((constructor(101))) void AttachKernelModule()
{
    if (!InitModule(GetThisModuleHandle(), "kernel"))
        return;
    SetModuleStringTable(&LookUpKernelString);
}

// The string-table registry is this library's own (the common library is
// compiled into every module) and may already be gone at process exit: the
// table is not unregistered.
__attribute__((destructor)) void DetachKernelModule() { TerminateModule(); }

}  // namespace

const char* LookUpKernelString(unsigned id, std::uint16_t language)
{
    return KernelStringIndex().Find(id, language);
}

IKernel* CreateKernel(const char* kernelFolder, bool flag)
{
    return new CKernelImpl(kernelFolder ? kernelFolder : "", flag);
}

}  // namespace Qev
