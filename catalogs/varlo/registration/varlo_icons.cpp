#include "catalogs/varlo/registration/varlo_icons.h"

namespace Qev::varlo {

namespace {

// Motion-capture files in green, the real-time stream and packed timecode in
// blue, audio timecode in orange, the wave file in violet.
constexpr auto kFiles = icon_colours::kGreen;
constexpr auto kStream = icon_colours::kBlue;
constexpr auto kAudio = icon_colours::kOrange;
constexpr auto kWave = icon_colours::kViolet;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kTeal},
    {101, 32, 32, 24, kWave},
    {102, 32, 32, 24, kAudio},
    {kUnlockedBitmap, 32, 32, 24, icon_colours::kViolet},
    {kLockedBitmap, 32, 32, 24, icon_colours::kGreen},
    {105, 32, 32, 24, kAudio},
    {106, 32, 32, 24, kStream},
    {107, 32, 32, 24, kStream},
    {108, 32, 32, 24, kAudio},
    {109, 32, 32, 24, kStream},
    {110, 32, 32, 24, kStream},
    {8199, 32, 32, 24, kFiles},
    {8201, 32, 32, 24, kFiles},
    {8202, 32, 32, 24, kFiles},
    {8203, 32, 32, 24, kFiles},
    {8204, 32, 32, 24, kFiles},
};

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::varlo
