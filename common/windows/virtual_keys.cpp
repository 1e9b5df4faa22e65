#include "common/windows/virtual_keys.h"

#include <X11/keysym.h>

namespace tqc::windows {

namespace {

struct key_range {
    unsigned long firstKeysym;
    unsigned long lastKeysym;
    std::uint16_t firstVirtualKey;
};

// Ranges that map one to one, in keysym order within each range.
constexpr key_range kRanges[] = {
    {XK_a, XK_z, 0x41},   {XK_A, XK_Z, 0x41},     {XK_0, XK_9, 0x30},
    {XK_F1, XK_F24, 0x70}, {XK_KP_0, XK_KP_9, 0x60},
};

struct key_pair {
    unsigned long keysym;
    std::uint16_t virtualKey;
};

constexpr key_pair kSingles[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},          {XK_Return, 0x0D},     {XK_KP_Enter, 0x0D},
    {XK_Shift_L, kVirtualKeyShift}, {XK_Shift_R, kVirtualKeyShift},       {XK_Control_L, kVirtualKeyControl},
    {XK_Control_R, kVirtualKeyControl}, {XK_Alt_L, kVirtualKeyAlt},      {XK_Alt_R, kVirtualKeyAlt},
    {XK_Pause, 0x13},     {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},     {XK_space, 0x20},
    {XK_Prior, 0x21},     {XK_Next, 0x22},         {XK_End, 0x23},        {XK_Home, 0x24},
    {XK_Left, 0x25},      {XK_Up, 0x26},           {XK_Right, 0x27},      {XK_Down, 0x28},
    {XK_Print, 0x2C},     {XK_Insert, 0x2D},       {XK_Delete, 0x2E},     {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},   {XK_Menu, 0x5D},         {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},
    {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E}, {XK_KP_Divide, 0x6F},  {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91}, {XK_semicolon, 0xBA},  {XK_equal, 0xBB},      {XK_comma, 0xBC},
    {XK_minus, 0xBD},     {XK_period, 0xBE},       {XK_slash, 0xBF},      {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},  {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
};

}  // namespace

std::uint16_t VirtualKeyOfKeysym(unsigned long keysym)
{
    for (const key_range& range : kRanges)
        if (keysym >= range.firstKeysym && keysym <= range.lastKeysym)
            return static_cast<std::uint16_t>(range.firstVirtualKey + (keysym - range.firstKeysym));
    for (const key_pair& pair : kSingles)
        if (pair.keysym == keysym)
            return pair.virtualKey;
    return 0;
}

}  // namespace tqc::windows
