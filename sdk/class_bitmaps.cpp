#include "sdk/class_bitmaps.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <type_traits>

#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"

namespace Qev {

namespace {

constexpr std::int32_t kEnglish = 1033;

// The colour of a class whose module draws no icon.
constexpr std::array<std::uint8_t, 3> kPlainColour = {0xE0, 0xD0, 0xC0};

// A class registrant's entries, each with the bitmap number it names.
struct ClassEntry {
    const char* id;
    const char* name;
    std::vector<std::function<void(std::int32_t)>> setters;
    std::int32_t bitmap;
};

template <class R>
void CollectEntries(std::vector<ClassEntry>& entries)
{
    if (!registrant_list<R>::instances)
        return;
    for (R* registrant : *registrant_list<R>::instances) {
        if (!registrant)
            continue;
        // The module's own static registrants: their entries are changed
        // before the module describes itself.
        auto& languages = const_cast<std::remove_cvref_t<decltype(registrant->get_languages())>&>(
            registrant->get_languages());
        if (languages.empty())
            continue;
        ClassEntry entry{registrant->get_id(), nullptr, {}, 0};
        for (auto& language : languages) {
            if (!entry.name || language.is_language(kEnglish)) {
                entry.name = language.get_name();
                entry.bitmap = language.get_bitmap();
            }
            entry.setters.push_back([&language](std::int32_t id) { language.bitmap(id); });
        }
        entries.push_back(std::move(entry));
    }
}

// The module's class infos of the older kind (explicit static infos, one per
// class and language), an entry per class with the infos of every language.
template <class Info, class I>
void CollectOlderInfos(std::vector<ClassEntry>& entries, std::size_t first,
                       IObjectClassCollection<I>* (CDllSignatureImpl::*collection)())
{
    for (std::int32_t s = 0; s < GetDllSignatureCount(); ++s) {
        CDllSignatureImpl* signature = FindDllSignature(GetDllSignatureLanguageID(s));
        if (!signature)
            continue;
        IObjectClassCollection<I>* infos = (signature->*collection)();
        for (std::int32_t i = 0; infos && i < infos->GetCount(); ++i) {
            auto* info = dynamic_cast<Info*>(infos->GetAt(i));
            if (!info)
                continue;
            auto entry = std::find_if(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                                      [info](const ClassEntry& e) { return std::string_view(e.id) == info->GetID(); });
            if (entry == entries.end())
                entry = entries.insert(entries.end(), ClassEntry{info->GetID(), nullptr, {}, 0});
            if (!entry->name || info->GetLanguage() == kEnglish) {
                entry->name = info->GetName();
                entry->bitmap = info->GetBitmap();
            }
            entry->setters.push_back([info](std::int32_t id) { info->SetBitmapID(id); });
        }
    }
}

}  // namespace

const std::vector<ClassBitmap>& AssignClassBitmaps(std::span<const ModuleIcon> icons)
{
    static std::once_flag once;
    static std::vector<ClassBitmap> bitmaps;
    std::call_once(once, [icons] {
        std::vector<ClassEntry> entries;
        CollectEntries<block_class_registrant>(entries);
        CollectEntries<datatype_class_registrant>(entries);
        const std::size_t older = entries.size();
        CollectOlderInfos<CBlockClassInfoImpl>(entries, older, &CDllSignatureImpl::GetBlockClassInfos);
        const std::size_t olderDatatypes = entries.size();
        CollectOlderInfos<CDatatypeClassInfoImpl>(entries, olderDatatypes, &CDllSignatureImpl::GetDatatypeClassInfos);
        // A module that draws no icon and has pictures of its own keeps them
        // in its resource table, which a table of drawn pictures would replace.
        if (icons.empty() && std::any_of(entries.begin(), entries.end(),
                                         [](const ClassEntry& entry) { return entry.bitmap != 0; }))
            return;
        std::map<std::int32_t, const ModuleIcon*> drawn;
        for (const ModuleIcon& icon : icons)
            drawn.emplace(static_cast<std::int32_t>(icon.resourceID), &icon);
        std::map<std::int32_t, int> users;
        for (const ClassEntry& entry : entries)
            ++users[entry.bitmap];
        const std::array<std::uint8_t, 3> plain = icons.empty() ? kPlainColour : icons.front().colour;
        ClassShortNames shortNames;
        std::uint32_t next = kFirstClassBitmapID;
        for (ClassEntry& entry : entries) {
            const auto icon = drawn.find(entry.bitmap);
            // A hand-made picture stays.
            if (entry.bitmap != 0 && icon == drawn.end())
                continue;
            const std::array<std::uint8_t, 3> colour = icon != drawn.end() ? icon->second->colour : plain;
            std::uint32_t number = 0;
            if (icon != drawn.end() && users[entry.bitmap] == 1) {
                number = static_cast<std::uint32_t>(entry.bitmap);
            } else {
                while (drawn.count(static_cast<std::int32_t>(next)))
                    ++next;
                number = next++;
                for (auto& set : entry.setters)
                    set(static_cast<std::int32_t>(number));
            }
            const ModuleIcon picture = number == static_cast<std::uint32_t>(entry.bitmap)
                                           ? *icon->second
                                           : ModuleIcon{number, kClassBitmapSize, kClassBitmapSize, 24, colour};
            const std::string shortName =
                shortNames.Pick(entry.name ? entry.name : entry.id, colour, MostShortNameLetters(picture.width));
            const std::string classID = entry.id ? entry.id : "";
            bitmaps.push_back({number, DrawClassBitmap(picture, shortName, classID), classID, shortName});
        }
    });
    return bitmaps;
}

}  // namespace Qev
