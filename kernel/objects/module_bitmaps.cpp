#include "kernel/objects/module_bitmaps.h"

#include <cstring>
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
// bitmap's bytes are decoded once. A picture serves the same bytes again only
// (a module unloaded, or a resource table replaced, leaves other bytes at the
// address).
class DecodedPictures {
public:
    bool Find(const void* data, std::uint32_t size, tqc::draw::CTQBitmap& picture)
    {
        std::lock_guard guard(m_lock);
        const auto found = m_pictures.find({data, size});
        if (found == m_pictures.end() || std::memcmp(found->second.bytes.data(), data, size) != 0)
            return false;
        picture = found->second.picture;
        return true;
    }
    void Keep(const void* data, std::uint32_t size, const tqc::draw::CTQBitmap& picture)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::lock_guard guard(m_lock);
        m_pictures.insert_or_assign(std::pair(data, size), Entry{std::vector<std::uint8_t>(bytes, bytes + size), picture});
    }

private:
    struct Entry {
        std::vector<std::uint8_t> bytes;
        tqc::draw::CTQBitmap picture;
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

HBITMAP LoadModuleBitmap(HINSTANCE module, std::uint32_t id)
{
    if (module == nullptr)
        module = GetModuleInstance();
    const std::string name = "#" + std::to_string(static_cast<std::uint16_t>(id));
    const void* data = nullptr;
    std::uint32_t size = 0;
    if (!tqc::LoadResourceData(module, name.c_str(), kBitmapResourceType, data, &size))
        return nullptr;
    if (tqc::draw::CTQBitmap known; Pictures().Find(data, size, known))
        return NewBitmap(std::move(known));
    auto picture = tqc::draw::CTQBitmap::decode(std::span(static_cast<const std::uint8_t*>(data), size));
    if (!picture) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Pictures().Keep(data, size, *picture);
    return NewBitmap(std::move(*picture));
}

void DeleteBitmap(HBITMAP bitmap) { delete bitmap; }

}  // namespace Qev
