#include "sdk/module_resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/files/module_resources.h"
#include "sdk/catalog_block.h"
#include "sdk/class_bitmaps.h"
#include "kernel/objects/module_bitmaps.h"
#include "kernel/objects/module.h"

namespace Qev {

namespace {

// The string table, registered while the module is loaded.
class StringTable {
public:
    explicit StringTable(tqc::StringTableLookup lookup) { SetModuleStringTable(lookup); }
    ~StringTable() { tqc::UnregisterStringTable(GetModuleInstance()); }
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;
};

// The icons and their table, registered while the module is loaded. A
// module's icons are drawn when its resources are first looked for: a
// session that shows none of its pictures never draws them.
class IconResources {
public:
    explicit IconResources(std::span<const ModuleIcon> icons) : m_icons(icons)
    {
        s_registered = this;
        tqc::RegisterModuleResourcesOnFirstUse(GetModuleInstance(), &IconResources::Make);
    }
    ~IconResources()
    {
        tqc::UnregisterModuleResources(GetModuleInstance());
        s_registered = nullptr;
    }
    IconResources(const IconResources&) = delete;
    IconResources& operator=(const IconResources&) = delete;

    static std::span<const ModuleIcon> Registered()
    {
        return s_registered ? s_registered->m_icons : std::span<const ModuleIcon>{};
    }

private:
    // Called once, under the resource registry's lock.
    static const tqc::ModuleResourceTable* Make() { return s_registered ? &s_registered->Draw() : nullptr; }

    const tqc::ModuleResourceTable& Draw()
    {
        // The classes' own pictures stand for the icons of their numbers.
        const std::vector<ClassBitmap>& classes = AssignClassBitmaps(m_icons);
        auto classBitmap = [&classes](std::uint32_t id) -> const ClassBitmap* {
            for (const ClassBitmap& bitmap : classes)
                if (bitmap.resourceID == id)
                    return &bitmap;
            return nullptr;
        };
        for (const ModuleIcon& icon : m_icons) {
            const ClassBitmap* own = classBitmap(icon.resourceID);
            m_bitmaps.push_back(own ? own->dib : MakeIconBitmap(icon));
            m_names.push_back("#" + std::to_string(icon.resourceID));
        }
        for (const ClassBitmap& bitmap : classes)
            if (std::none_of(m_icons.begin(), m_icons.end(),
                             [&bitmap](const ModuleIcon& icon) { return icon.resourceID == bitmap.resourceID; })) {
                m_bitmaps.push_back(bitmap.dib);
                m_names.push_back("#" + std::to_string(bitmap.resourceID));
            }
        for (std::size_t i = 0; i < m_bitmaps.size(); ++i)
            m_data.push_back({m_names[i].c_str(), kBitmapResourceType, m_bitmaps[i].data(),
                              static_cast<std::uint32_t>(m_bitmaps[i].size())});
        m_table = {m_data.data(), m_data.size(), nullptr, 0};
        return m_table;
    }

    static inline IconResources* s_registered = nullptr;  // this module's
    std::span<const ModuleIcon> m_icons;
    std::vector<std::vector<std::uint8_t>> m_bitmaps;
    std::vector<std::string> m_names;
    std::vector<tqc::ResourceData> m_data;
    tqc::ModuleResourceTable m_table{};
};

// The pictures of the classes of a module that draws no icon, registered while
// the module is loaded.
class ClassBitmapTable {
public:
    explicit ClassBitmapTable(const std::vector<ClassBitmap>& classes)
    {
        for (const ClassBitmap& bitmap : classes)
            m_names.push_back("#" + std::to_string(bitmap.resourceID));
        for (std::size_t i = 0; i < classes.size(); ++i)
            m_data.push_back({m_names[i].c_str(), kBitmapResourceType, classes[i].dib.data(),
                              static_cast<std::uint32_t>(classes[i].dib.size())});
        m_table = {m_data.data(), m_data.size(), nullptr, 0};
        tqc::RegisterModuleResources(GetModuleInstance(), &m_table);
    }
    ~ClassBitmapTable() { tqc::UnregisterModuleResources(GetModuleInstance()); }
    ClassBitmapTable(const ClassBitmapTable&) = delete;
    ClassBitmapTable& operator=(const ClassBitmapTable&) = delete;

private:
    std::vector<std::string> m_names;
    std::vector<tqc::ResourceData> m_data;
    tqc::ModuleResourceTable m_table{};
};

}  // namespace

void RegisterModuleStringTable(tqc::StringTableLookup lookup) { static const StringTable table(lookup); }

void RegisterModuleIcons(std::span<const ModuleIcon> icons) { static const IconResources resources(icons); }

void sdk_detail::PrepareClassBitmaps()
{
    // A module that draws no icon keeps its classes' pictures in a table of
    // their own.
    static const bool drawsIcons = !IconResources::Registered().empty();
    const std::vector<ClassBitmap>& classes = AssignClassBitmaps(IconResources::Registered());
    if (drawsIcons || classes.empty())
        return;
    static const ClassBitmapTable table(classes);
}

HBITMAP sdk_detail::LoadBlockStatePicture(std::uint32_t id, const IObjectClass* blockClass)
{
    const std::span<const ModuleIcon> icons = IconResources::Registered();
    const auto icon = std::find_if(icons.begin(), icons.end(),
                                   [id](const ModuleIcon& candidate) { return candidate.resourceID == id; });
    const std::vector<ClassBitmap>& classes = AssignClassBitmaps(icons);
    const auto owner = [&classes](auto&& matches) {
        return std::find_if(classes.begin(), classes.end(), matches);
    };
    const std::string classID = blockClass && blockClass->GetID() ? blockClass->GetID() : "";
    const auto own = owner([&classID](const ClassBitmap& bitmap) { return bitmap.classID == classID; });
    // The class's own picture as the catalog shows it, which a catalog made by
    // several modules may have drawn with another short name than the module.
    const HBITMAP shown = blockClass ? blockClass->GetBitmap() : nullptr;
    if (own != classes.end() && own->resourceID == id && shown != nullptr && !shown->picture.empty())
        return new HBITMAP__{shown->picture};
    if (icon == icons.end() || !blockClass ||
        owner([id](const ClassBitmap& bitmap) { return bitmap.resourceID == id; }) != classes.end())
        return LoadModuleBitmap(nullptr, id);
    // Drawn once for each state of each class.
    static std::mutex lock;
    static std::map<std::pair<std::uint32_t, std::string>, tqc::draw::CTQBitmap> drawn;
    std::lock_guard guard(lock);
    auto found = drawn.find({id, classID});
    if (found == drawn.end()) {
        const char* name = blockClass->GetName();
        std::string shortName =
            own != classes.end() ? own->shortName : ClassShortName(name && *name ? name : classID);
        if (shown != nullptr)
            if (const std::optional<ClassPictureReading> read =
                    ReadClassPicture(shown->picture, name && *name ? name : classID, classID))
                shortName = read->letters;
        std::optional<tqc::draw::CTQBitmap> picture =
            tqc::draw::CTQBitmap::decode(DrawStateBitmap(*icon, shortName, classID));
        if (!picture)
            return LoadModuleBitmap(nullptr, id);
        found = drawn.emplace(std::make_pair(id, classID), std::move(*picture)).first;
    }
    return new HBITMAP__{found->second};
}

}  // namespace Qev
