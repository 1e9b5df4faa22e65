#include "kernel/objects/module_bitmaps.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/base/win32.h"
#include "common/files/module_resources.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

// Every block of a class asks for the same bitmap when it is made: each
// bitmap's bytes are decoded once, and the decoded picture is shared. A
// picture serves the same bytes again only (a module unloaded, or a resource
// table replaced, leaves other bytes at the address).
class DecodedPictures {
public:
    std::shared_ptr<const HBITMAP__> Find(const void* data, std::uint32_t size)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_pictures.find({data, size});
        if (found == m_pictures.end() || std::memcmp(found->second.bytes.data(), data, size) != 0)
            return nullptr;
        return found->second.shown;
    }
    void Keep(const void* data, std::uint32_t size, std::shared_ptr<const HBITMAP__> shown)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::lock_guard guard(m_lock);
        m_pictures.insert_or_assign(std::pair(data, size),
                                    Entry{std::vector<std::uint8_t>(bytes, bytes + size), std::move(shown)});
    }

private:
    struct Entry {
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const HBITMAP__> shown;
    };
    std::mutex m_lock;
    std::map<std::pair<const void*, std::uint32_t>, Entry> m_pictures;
};

DecodedPictures& Pictures()
{
    static DecodedPictures pictures;
    return pictures;
}

HBITMAP NewBitmap(tqc::draw::CTQBitmap picture)
{
    auto* bitmap = new (std::nothrow) HBITMAP__{std::move(picture)};
    if (bitmap == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return bitmap;
}

}  // namespace

std::shared_ptr<const HBITMAP__> ShareModuleBitmap(HINSTANCE module, std::uint32_t id)
{
    if (module == nullptr)
        module = GetModuleInstance();
    char name[8];
    name[0] = '#';
    const auto end = std::to_chars(name + 1, name + sizeof name - 1, static_cast<std::uint16_t>(id)).ptr;
    *end = '\0';
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!tqc::LoadResourceData(module, name, kBitmapResourceType, data, &size))
        return nullptr;
    if (std::shared_ptr<const HBITMAP__> known = Pictures().Find(data, size))
        return known;
    auto picture = tqc::draw::CTQBitmap::decode(std::span(static_cast<const std::uint8_t*>(data), size));
    if (!picture) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto shown = std::make_shared<const HBITMAP__>(HBITMAP__{std::move(*picture)});
    Pictures().Keep(data, size, shown);
    return shown;
}

HBITMAP LoadModuleBitmap(HINSTANCE module, std::uint32_t id)
{
    const std::shared_ptr<const HBITMAP__> shown = ShareModuleBitmap(module, id);
    return shown ? NewBitmap(shown->picture) : nullptr;
}

void DeleteBitmap(HBITMAP bitmap) { delete bitmap; }

}  // namespace Qev
