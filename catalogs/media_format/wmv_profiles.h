#pragma once
// The module's texts and built-in Windows Media profiles: the writer's string
// table (ids 103 to 110 and 117 to 126), the nineteen items of its profile
// choice, and the eighteen profiles of resource type "PROFILES" (ids 104 to
// 121), each a UTF-16 text with a byte-order mark and a terminating NUL in
// the runtime's XML profile format.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wmv {

// The string of that id in English, or null.
const char* WriterString(std::uint32_t id);

// The profile choices: item 0 "Custom", then one per built-in profile.
inline constexpr int kProfileChoiceCount = 19;
const char* ProfileChoiceText(int value);
// The resource id of the built-in profile of a choice from 1 to 18.
std::uint32_t ProfileResourceOfChoice(int value);

// The bytes of the "PROFILES" resource of that id (104 to 121), byte-order
// mark and terminating NUL included; empty for another id.
std::span<const std::uint8_t> ProfileResource(std::uint32_t id);

}  // namespace wmv
