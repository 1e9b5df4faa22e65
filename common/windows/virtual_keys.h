#pragma once
// Virtual-key codes of X keysyms: the codes in which the window layer and the
// system-wide key library report key transitions, and in which accelerator keys
// are stored.
#include <cstdint>

namespace tqc::windows {

inline constexpr std::uint16_t kVirtualKeyShift = 0x10;
inline constexpr std::uint16_t kVirtualKeyControl = 0x11;
inline constexpr std::uint16_t kVirtualKeyAlt = 0x12;

// The virtual-key code of the keysym, 0 for a key without one.
std::uint16_t VirtualKeyOfKeysym(unsigned long keysym);

}  // namespace tqc::windows
