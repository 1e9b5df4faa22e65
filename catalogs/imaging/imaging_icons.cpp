#include "catalogs/imaging/imaging_icons.h"

namespace Qev::imaging {

namespace {

// The colours of the families of blocks.
constexpr auto kBlob = icon_colours::kGreen;
constexpr auto kColour = icon_colours::kOrange;
constexpr auto kDrawing = icon_colours::kViolet;
constexpr auto kAnalysis = icon_colours::kBlue;
constexpr auto kTransform = icon_colours::kTeal;

constexpr ModuleIcon kIcons[] = {
    // 24 bits per pixel: the blob and shape blocks.
    {104, 48, 48, 24, kBlob}, {114, 48, 48, 24, kBlob}, {116, 48, 48, 24, kBlob},
    {118, 48, 48, 24, kBlob}, {128, 48, 48, 24, kBlob}, {130, 48, 48, 24, kBlob},
    {133, 48, 48, 24, kBlob}, {134, 48, 48, 24, kBlob}, {137, 48, 48, 24, kBlob},
    {139, 48, 48, 24, kBlob}, {219, 48, 48, 24, kBlob}, {223, 48, 48, 24, kBlob},
    {224, 48, 48, 24, kBlob}, {226, 48, 48, 24, kBlob}, {238, 48, 48, 24, kBlob},
    {239, 48, 48, 24, kBlob}, {8054, 48, 48, 24, kBlob}, {8056, 48, 48, 24, kBlob},
    {8057, 48, 48, 24, kBlob},
    // 24 bits per pixel, twice as wide: the blocks that show their mode.
    {103, 96, 48, 24, kColour}, {105, 96, 48, 24, kColour}, {106, 96, 48, 24, kColour},
    {107, 96, 48, 24, kColour}, {108, 96, 48, 24, kColour}, {109, 96, 48, 24, kColour},
    {119, 96, 48, 24, kAnalysis}, {120, 96, 48, 24, kAnalysis}, {123, 96, 48, 24, kTransform},
    {124, 96, 48, 24, kTransform},
    // 8 bits per pixel with a 256-colour palette.
    {101, 48, 48, 8, kAnalysis}, {135, 48, 48, 8, kAnalysis}, {202, 48, 48, 8, kAnalysis},
    {206, 48, 48, 8, kAnalysis}, {208, 48, 48, 8, kAnalysis}, {209, 48, 48, 8, kAnalysis},
    {212, 48, 48, 8, kAnalysis}, {213, 48, 48, 8, kAnalysis}, {8052, 48, 48, 8, kAnalysis},
    {8053, 48, 48, 8, kAnalysis}, {244, 48, 48, 8, kAnalysis},
    // 4 bits per pixel with a 16-colour palette.
    {115, 48, 48, 4, kColour}, {121, 48, 48, 4, kColour}, {143, 48, 48, 4, kColour},
    {145, 48, 48, 4, kColour}, {203, 48, 48, 4, kColour}, {204, 48, 48, 4, kColour},
    {205, 48, 48, 4, kColour}, {216, 48, 48, 4, kColour}, {218, 48, 48, 4, kColour},
    {237, 48, 48, 4, kColour}, {140, 48, 48, 4, kDrawing}, {142, 48, 48, 4, kDrawing},
    {220, 48, 48, 4, kDrawing}, {221, 48, 48, 4, kDrawing}, {243, 48, 48, 4, kDrawing},
    {117, 48, 48, 4, kTransform}, {122, 48, 48, 4, kTransform}, {127, 48, 48, 4, kTransform},
    {141, 48, 48, 4, kTransform}, {200, 48, 48, 4, kTransform}, {207, 48, 48, 4, kTransform},
    {210, 48, 48, 4, kTransform}, {211, 48, 48, 4, kTransform}, {214, 48, 48, 4, kTransform},
    {215, 48, 48, 4, kTransform}, {235, 48, 48, 4, kTransform}, {8055, 48, 48, 4, kTransform},
};
static_assert(std::size(kIcons) == kIconCount);

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::imaging
