#pragma once
// The block classes of the module QevFiltering, all of catalog "base": one row
// each, in registration order, with the texts that patches, the description
// cache and the editor know them by (kept byte for byte, misspellings
// included). A row is registered once its block is built: the registration
// file pairs the row's id with the block's factory (filtering_registration.cpp).
#include <cstdint>
#include <span>

namespace Qev::filtering {

inline constexpr const char* kModuleIdentifier = "Filtering_C0BD5B00-5336-424d-A241-F136EDBBBAE5";
inline constexpr std::uint16_t kEnglish = 1033;
inline constexpr std::uint16_t kItalian = 1040;

// The people of the module's blocks: a block names the first one, or all three.
inline constexpr const char* kFirstAuthor = "sorvel_filtering_author";
inline constexpr const char* kSecondAuthor = "sorvel_filtering_second_author";
inline constexpr const char* kThirdAuthor = "sorvel_filtering_third_author";

struct ClassTexts {
    const char* name;
    const char* description;
    const char* category;
    std::uint32_t bitmap;
    const char* details;  // null: none
};

struct FilteringClass {
    const char* id;
    ClassTexts english;
    const ClassTexts* italian;  // null: English only
    int authors;                // 1 or 3
    const char* company;
};

// The nine rows, in registration order.
std::span<const FilteringClass> FilteringClasses();
// The row of a class id, or null.
const FilteringClass* FindFilteringClass(const char* id);

}  // namespace Qev::filtering
