// The process's pool of recycled huge mappings (common/files/page_arena.h):
// here, so that the trees a module's copy of the file library gives back are
// taken by another's.
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "common/files/page_arena.h"

namespace tqc {

namespace {

// Huge mappings given back, kept for the next ones. Pieces of one mapping
// that lie side by side are kept as one again.
class RecycledMappings {
public:
    // A kept mapping of that size, cut from the front of the smallest one
    // that holds it; a null one when none does.
    PageMapping Take(std::size_t size)
    {
        const std::lock_guard guard(m_lock);
        std::size_t best = m_count;
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_kept[i].size >= size && (best == m_count || m_kept[i].size < m_kept[best].size))
                best = i;
        if (best == m_count)
            return {nullptr, 0};
        PageMapping& kept = m_kept[best];
        const PageMapping taken{kept.at, size};
        if (kept.size == size)
            kept = m_kept[--m_count];
        else
            kept = {kept.at + size, kept.size - size};
        m_bytes -= size;
        return taken;
    }
    bool Keep(PageMapping mapping)
    {
        const std::lock_guard guard(m_lock);
        if (m_bytes + mapping.size > kRecycledBytes)
            return false;
        for (std::size_t i = 0; i < m_count; ++i) {
            PageMapping& kept = m_kept[i];
            if (kept.at + kept.size == mapping.at || mapping.at + mapping.size == kept.at) {
                kept = {std::min(kept.at, mapping.at), kept.size + mapping.size};
                m_bytes += mapping.size;
                return true;
            }
        }
        if (m_count == m_kept.size())
            return false;
        m_kept[m_count++] = mapping;
        m_bytes += mapping.size;
        return true;
    }
    void Release()
    {
        const std::lock_guard guard(m_lock);
        for (std::size_t i = 0; i < m_count; ++i)
            ::munmap(m_kept[i].at, m_kept[i].size);
        m_count = 0;
        m_bytes = 0;
    }
    std::size_t Bytes()
    {
        const std::lock_guard guard(m_lock);
        return m_bytes;
    }

private:
    std::mutex m_lock;
    std::array<PageMapping, 16> m_kept{};
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

// Never destroyed: a tree that goes at the process's end may still give its
// pages back.
RecycledMappings& Recycled()
{
    static RecycledMappings* const pool = new RecycledMappings;
    return *pool;
}

}  // namespace

PageMapping TakeRecycledPages(std::size_t size) noexcept { return Recycled().Take(size); }
bool KeepRecycledPages(PageMapping mapping) noexcept { return Recycled().Keep(mapping); }
void ReleaseRecycledPages() noexcept { Recycled().Release(); }
std::size_t RecycledPageBytes() noexcept { return Recycled().Bytes(); }

}  // namespace tqc
