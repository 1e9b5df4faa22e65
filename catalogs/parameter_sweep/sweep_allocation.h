#pragma once
// Allocations refused under a sweep child's memory limit, told whoever asked:
// the sweep program's C allocation functions (malloc, calloc, realloc and the
// aligned ones) call the handler when the C library answers null, so that a
// block that reaches the limit through C code or a library is a fault of its
// case, as one through operator new is (sweep_child.cpp).
#include <cstddef>

namespace Qev::sweep {

// Called with the size refused; it must not allocate. Null: nothing is told.
using RefusedAllocationHandler = void (*)(std::size_t bytes);
void SetRefusedAllocationHandler(RefusedAllocationHandler handler);

}  // namespace Qev::sweep
