#include "catalogs/base_math/math_icons.h"

namespace Qev::math {

namespace {

// The colours of the families of blocks.
constexpr auto kMatrix = icon_colours::kBlue;
constexpr auto kScalar = icon_colours::kGreen;
constexpr auto kFilter = icon_colours::kOrange;
constexpr auto kGeometry = icon_colours::kViolet;
constexpr auto kVector = icon_colours::kTeal;

constexpr ModuleIcon kIcons[] = {
    // 24 bits per pixel.
    {102, 32, 32, 24, kMatrix}, {103, 32, 32, 24, kMatrix}, {104, 32, 32, 24, kMatrix},
    {105, 32, 32, 24, kMatrix}, {106, 32, 32, 24, kMatrix}, {107, 32, 32, 24, kMatrix},
    {108, 32, 32, 24, kMatrix}, {109, 32, 32, 24, kMatrix}, {112, 32, 32, 24, kMatrix},
    {113, 32, 32, 24, kMatrix}, {116, 32, 32, 24, kVector}, {117, 32, 32, 24, kMatrix},
    {120, 32, 32, 24, kMatrix}, {159, 32, 32, 24, kMatrix}, {160, 32, 32, 24, kMatrix},
    {161, 32, 32, 24, kMatrix}, {2059, 32, 32, 24, kMatrix},
    {110, 48, 48, 24, kScalar}, {111, 48, 48, 24, kVector}, {132, 48, 48, 24, kScalar},
    {134, 48, 48, 24, kScalar}, {151, 48, 48, 24, kScalar}, {152, 48, 48, 24, kScalar},
    {153, 48, 48, 24, kScalar}, {154, 48, 48, 24, kScalar}, {155, 48, 48, 24, kScalar},
    {156, 48, 48, 24, kScalar}, {157, 48, 48, 24, kScalar}, {2056, 48, 48, 24, kScalar},
    {118, 54, 53, 24, kGeometry}, {119, 54, 53, 24, kGeometry}, {122, 54, 53, 24, kFilter},
    {123, 54, 53, 24, kFilter}, {124, 54, 53, 24, kFilter}, {129, 54, 53, 24, kMatrix},
    {131, 54, 53, 24, kMatrix}, {149, 54, 53, 24, kMatrix}, {2055, 54, 53, 24, kScalar},
    {2060, 54, 53, 24, kMatrix},
    {162, 54, 35, 24, kGeometry}, {163, 70, 50, 24, kGeometry}, {127, 79, 59, 24, kGeometry},
    {130, 41, 24, 24, kScalar}, {133, 47, 31, 24, kFilter},
    // 4 bits per pixel with a 16-colour palette.
    {128, 32, 32, 4, kVector}, {136, 32, 32, 4, kVector}, {137, 32, 32, 4, kVector},
    {138, 32, 32, 4, kVector}, {139, 32, 32, 4, kVector}, {140, 32, 32, 4, kVector},
    {141, 32, 32, 4, kVector}, {142, 32, 32, 4, kVector}, {143, 32, 32, 4, kVector},
    {144, 32, 32, 4, kVector},
    {114, 29, 32, 4, kMatrix}, {115, 29, 32, 4, kMatrix}, {145, 29, 32, 4, kMatrix},
    {146, 29, 32, 4, kMatrix},
    {121, 48, 48, 4, kScalar}, {125, 48, 48, 4, kGeometry}, {147, 48, 48, 4, kMatrix},
    {148, 48, 48, 4, kMatrix}, {2053, 48, 48, 4, kScalar}, {2057, 48, 48, 4, kMatrix},
    {2061, 48, 48, 4, kMatrix},
    {126, 53, 35, 4, kGeometry}, {135, 53, 35, 4, kGeometry}, {150, 80, 80, 4, kMatrix},
    {158, 80, 51, 4, kMatrix}, {2054, 73, 54, 4, kGeometry}, {2058, 80, 48, 4, kGeometry},
    {2062, 30, 30, 4, kMatrix},
};
static_assert(std::size(kIcons) == 72);

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::math
