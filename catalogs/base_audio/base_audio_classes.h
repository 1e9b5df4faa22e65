#pragma once
// The block classes of the module QevBaseAudio (catalog "base", English only),
// one row each, in the order in which the module registers them. A row is
// registered once its block is built: base_audio_registration.cpp names the
// factory of each built block, and the rows without one stay out of the
// catalog.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Qev::base_audio {

inline constexpr const char* kModuleIdentifier = "Base_Audio_565153E1-DA8A-4a27-B978-D59869220DDD";
inline constexpr std::int32_t kLanguage = 1033;
// The people of the module's blocks (registered by the module itself).
inline constexpr const char* kAuthor = "sorvel_audio_author";

// One block class as the module registers it.
struct BlockClassRow {
    const char* id;
    const char* name;
    const char* description;
    const char* category;   // dotted paths separated by ";"
    std::uint32_t bitmap;   // a bitmap resource of the module
    const char* company;    // "sorvel" or "tenquil"
    const char* details = nullptr;
    const char* notes = nullptr;
};

// The twenty rows, in registration order.
std::span<const BlockClassRow> BlockClassRows();

// The row of that class id (case matters), or null.
const BlockClassRow* FindBlockClassRow(std::string_view id);

// The bitmap resource ids of the rows, each once, in the rows' order.
std::span<const std::uint32_t> BlockBitmapIDs();

// The pictures that blocks show for their state beside their rows' bitmaps:
// the arithmetic block's division, multiplication and subtraction (8216 to
// 8218) and the switch's silencing (8220).
std::span<const std::uint32_t> StateBitmapIDs();

// The colour (blue, green, red) of the module's icon of that id: each of the
// pictures 8216 to 8221 that the arithmetic and switch blocks change between
// has one of its own, the others share the module's orange.
std::array<std::uint8_t, 3> IconColour(std::uint32_t id);

}  // namespace Qev::base_audio
