#include "common/threads/plugin_mappings.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace tqc {

namespace {

constexpr std::size_t kSlots = 256;
constexpr std::size_t kPathBytes = 4096;

// A slot is written under the lock while it is not live, and read by the
// report while it is; a path longer than a slot's room is kept cut.
struct Slot {
    std::atomic<bool> live{false};
    void* handle = nullptr;
    unsigned loads = 0;
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
    char path[kPathBytes] = {};
};

Slot g_slots[kSlots];
std::mutex g_lock;

struct Range {
    std::uintptr_t base;
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

// The span of the loaded segments of the object at that base.
int SpanOfObject(dl_phdr_info* info, std::size_t, void* data)
{
    auto* range = static_cast<Range*>(data);
    if (info->dlpi_addr != range->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || header.p_memsz == 0)
            continue;
        const std::uintptr_t low = info->dlpi_addr + header.p_vaddr;
        const std::uintptr_t high = low + header.p_memsz;
        if (range->high == 0 || low < range->low)
            range->low = low;
        if (high > range->high)
            range->high = high;
    }
    return range->high != 0 ? 1 : 0;
}

}  // namespace

void NoteLoadedPlugin(void* handle, const char* path)
{
    link_map* map = nullptr;
    if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    Range range{static_cast<std::uintptr_t>(map->l_addr)};
    ::dl_iterate_phdr(&SpanOfObject, &range);
    if (range.high == 0)
        return;
    const std::lock_guard lock(g_lock);
    Slot* free = nullptr;
    for (Slot& slot : g_slots) {
        if (slot.live.load(std::memory_order_relaxed) && slot.handle == handle) {
            ++slot.loads;
            return;
        }
        if (!free && !slot.live.load(std::memory_order_relaxed))
            free = &slot;
    }
    if (!free)
        return;
    free->handle = handle;
    free->loads = 1;
    free->low = range.low;
    free->high = range.high;
    const std::size_t length = path ? std::min(std::strlen(path), kPathBytes - 1) : 0;
    std::memcpy(free->path, path ? path : "", length);
    free->path[length] = '\0';
    free->live.store(true, std::memory_order_release);
}

void NoteUnloadedPlugin(void* handle)
{
    const std::lock_guard lock(g_lock);
    for (Slot& slot : g_slots)
        if (slot.live.load(std::memory_order_relaxed) && slot.handle == handle) {
            if (--slot.loads == 0)
                slot.live.store(false, std::memory_order_release);
            return;
        }
}

const char* LoadedPluginAt(std::uintptr_t address) noexcept
{
    for (const Slot& slot : g_slots)
        if (slot.live.load(std::memory_order_acquire) && address >= slot.low && address < slot.high)
            return slot.path;
    return nullptr;
}

}  // namespace tqc
