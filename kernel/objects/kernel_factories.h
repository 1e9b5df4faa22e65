#pragma once
// The kernel's object factories: one allocator function per kernel class, which
// makes one instance from a creation context (and, for blocks, the kernel).
//
// Every allocator follows one pattern: the object is made with this module's
// operator new; exceptions of the constructor pass unchanged (the memory is
// freed); running out of memory becomes a memory exception with the text of the
// object's kind. The new object has reference count 0.
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "common/text/string_table.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IBlock.h"
#include "qev/IDatatype.h"

namespace Qev {

class IClock;
class IKernel;

enum class kernel_object_kind { block, datatype, datatype_init_info, datatype_domain, datatype_layout,
                                datatype_converter, clock };

// Numbers of the out-of-memory texts in the kernel's string table.
namespace kernel_factory_messages {
enum : int {
    kFailedToInstantiateBlock = 307,
    kFailedToInstantiateInitInfo = 308,
    kFailedToInstantiateDatatype = 309,
    kFailedToInstantiateDomain = 311,
    kFailedToInstantiateLayout = 314,
    kFailedToInstantiateClock = 316,
    kFailedToInstantiateConverter = 322,
};
}  // namespace kernel_factory_messages

// The entries the factories contribute to the kernel's compiled-in string table (English).
const tqc::StringTableEntry* KernelFactoryStringTableEntries(std::size_t& count) noexcept;

// The out-of-memory text of a kind: the text of the module's string table in
// the module's language, else the English one.
std::string OutOfMemoryText(kernel_object_kind kind);

template <kernel_object_kind K, class T, class... Args>
T* AllocateKernelObject(Args... args)
{
    try {
        return new T(args...);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(OutOfMemoryText(K));
    }
}

using BlockAllocator = IBlock* (*)(const OBJECT_CREATIONCTX*, IKernel*);
using DatatypeAllocator = IDatatype* (*)(const OBJECT_CREATIONCTX*);
using InitInfoAllocator = IDatatypeInitInfo* (*)(const OBJECT_CREATIONCTX*);
using DomainAllocator = IDatatypeDomain* (*)(const OBJECT_CREATIONCTX*);
using LayoutAllocator = IDatatypeLayout* (*)(const OBJECT_CREATIONCTX*);
using ConverterAllocator = IDatatypeConverter* (*)(const OBJECT_CREATIONCTX*);
using ClockAllocator = IClock* (*)(const OBJECT_CREATIONCTX*);

// The allocator of an implementing class, per kind.
template <class T>
IBlock* AllocateBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel)
{
    return AllocateKernelObject<kernel_object_kind::block, T>(context, kernel);
}
template <class T>
IDatatype* AllocateDatatype(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::datatype, T>(context);
}
template <class T>
IDatatypeInitInfo* AllocateInitInfo(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::datatype_init_info, T>(context);
}
template <class T>
IDatatypeDomain* AllocateDomain(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::datatype_domain, T>(context);
}
template <class T>
IDatatypeLayout* AllocateLayout(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::datatype_layout, T>(context);
}
template <class T>
IDatatypeConverter* AllocateConverter(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::datatype_converter, T>(context);
}
template <class T>
IClock* AllocateClock(const OBJECT_CREATIONCTX* context)
{
    return AllocateKernelObject<kernel_object_kind::clock, T>(context);
}

// The rows of the kernel catalog's tables: the class id under which the kernel
// catalog registers a class (catalog id "kernel") and its allocators. A block
// row is the one description of a kernel block class: the texts, the library
// path and the bitmap resource that the catalog shows, and its allocator.
struct kernel_block_row {
    const char* classID;
    const char* name;
    const char* description;
    const char* category;
    std::uint32_t bitmap;
    BlockAllocator create;
};
struct kernel_datatype_row {
    const char* classID;
    DatatypeAllocator create;        // null while the datatype class is not built
    InitInfoAllocator createInitInfo;  // null for datatypes without init info
};
struct kernel_domain_row {
    const char* classID;
    DomainAllocator create;
};
struct kernel_layout_row {
    const char* classID;
    LayoutAllocator create;
};
struct kernel_converter_row {
    const char* classID;
    ConverterAllocator create;
};
struct kernel_clock_row {
    const char* classID;
    ClockAllocator create;
};

struct kernel_object_tables {
    std::span<const kernel_block_row> blocks;
    std::span<const kernel_datatype_row> datatypes;
    std::span<const kernel_domain_row> domains;
    std::span<const kernel_layout_row> layouts;
    std::span<const kernel_converter_row> converters;
    std::span<const kernel_clock_row> clocks;
};

}  // namespace Qev
