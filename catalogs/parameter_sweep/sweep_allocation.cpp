// The C allocation functions of the sweep program, over the C library's own:
// an allocation that the memory limit of a child refuses is told to the child
// (sweep_allocation.h) whoever made it, a block's C code or a library's, as
// the new handler tells those of operator new. Under the address sanitizer,
// which has allocation functions and a memory limit of its own, there are
// none.
#include "catalogs/parameter_sweep/sweep_allocation.h"

#include <cerrno>
#include <cstddef>

#include "common/base/sanitizer.h"

namespace Qev::sweep {

namespace {

RefusedAllocationHandler g_handler = nullptr;
thread_local bool t_inHandler = false;

[[maybe_unused]] void Refused(std::size_t bytes)
{
    if (!g_handler || t_inHandler || bytes == 0)
        return;
    t_inHandler = true;
    g_handler(bytes);
    t_inHandler = false;
}

}  // namespace

void SetRefusedAllocationHandler(RefusedAllocationHandler handler) { g_handler = handler; }

}  // namespace Qev::sweep

#if !QEV_ADDRESS_SANITIZER

extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size)
{
    void* allocated = __libc_malloc(size);
    if (!allocated)
        Qev::sweep::Refused(size);
    return allocated;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* allocated = __libc_calloc(count, size);
    if (!allocated)
        Qev::sweep::Refused(count * size > 0 ? count * size : count + size);
    return allocated;
}

void* realloc(void* pointer, std::size_t size)
{
    void* allocated = __libc_realloc(pointer, size);
    if (!allocated)
        Qev::sweep::Refused(size);
    return allocated;
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* allocated = __libc_memalign(alignment, size);
    if (!allocated)
        Qev::sweep::Refused(size);
    return allocated;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* allocated = memalign(alignment, size);
    if (!allocated && size > 0)
        return ENOMEM;
    *result = allocated;
    return 0;
}

void* valloc(std::size_t size)
{
    void* allocated = __libc_valloc(size);
    if (!allocated)
        Qev::sweep::Refused(size);
    return allocated;
}

void* pvalloc(std::size_t size)
{
    void* allocated = __libc_pvalloc(size);
    if (!allocated)
        Qev::sweep::Refused(size);
    return allocated;
}

}  // extern "C"

#endif
