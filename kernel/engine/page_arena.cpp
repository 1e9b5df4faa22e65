// The arena's mappings.
#include "kernel/engine/page_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace Qev {

namespace {

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

CPageArena::~CPageArena()
{
    while (Mapping* mapping = m_last) {
        m_last = mapping->previous;
        ::munmap(mapping, mapping->size);
    }
}

void* CPageArena::do_allocate(std::size_t bytes, std::size_t alignment)
{
    const auto at = [&](char* next) {
        return reinterpret_cast<char*>(RoundUp(reinterpret_cast<std::uintptr_t>(next), alignment));
    };
    char* result = m_next ? at(m_next) : nullptr;
    if (!result || result > m_end || static_cast<std::size_t>(m_end - result) < bytes) {
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t size = RoundUp(std::max(m_nextSize, sizeof(Mapping) + alignment + bytes), page);
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        m_last = new (mapped) Mapping{m_last, size};
        m_next = static_cast<char*>(mapped) + sizeof(Mapping);
        m_end = static_cast<char*>(mapped) + size;
        m_mapped += size;
        m_nextSize = std::min(m_nextSize * 2, kLargestMapping);
        result = at(m_next);
    }
    m_next = result + bytes;
    return result;
}

}  // namespace Qev
