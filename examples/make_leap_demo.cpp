// Builds the Leap Motion example patch through the kernel library and saves
// it in the XML patch format: the hand of a controller kept on one output,
// its palm's place on the horizontal plane and its speed smoothed, written
// to a text file beside the patch.
//
//   leap (LeapExtractor: hands alone) .handLS -> hands (HandsDataManager: 2)
//   hands.hand1 -> palm (HandFeatures); hands.hand2 -> origin (HandFeatures:
//         the empty hand of the free output, its palm at (0, 0, 0))
//   palm.Position, origin.Position -> place (ComputeDistance-3D, signed):
//         X Distance, Z Distance
//   palm.Velocity -> speed (VectorExtractor) .Module -> smooth (NewAlphaFilter:
//         alpha 0.5, reset)
//   X Distance, Z Distance, smoothed speed -> row (Matrix Composer: all items
//         at once, 1 x 3) -> file (doublematrix_to_file: "leap_demo.txt")
//
// Run with QEV_LEAP_SIMULATED=1, the simulated controller's hand goes round
// a circle of 60 mm at 100 frames per second, one turn in 2 s: the file
// holds the palm's x and z of the last frame taken, on that circle within
// the extractor's hundredths, and a speed of 60 pi mm/s within the whole
// millimetres per second of each velocity component. Without a controller
// the extractor does not start ("Leap Motion SDK not available").
// The kernel folder must have QevBaseDatatypes, QevBaseMath and QevLeap
// registered.
// Usage: qev_make_leap_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kHandOutputs = 2;
constexpr std::int32_t kSigned = 0;
constexpr std::int32_t kAllItems = 2;
constexpr std::int32_t kColumns = 3;

counted_ref<IPatch> BuildLeapDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* leap = b.Add(p, "leap_catalog", "LeapExtractor", "leap");
    b.SetBool(p, leap, "pointsparam", false);
    b.SetBool(p, leap, "gesturesparam", false);
    IBlock* hands = b.Add(p, "leap_catalog", "HandsDataManager", "hands");
    b.SetInt(p, hands, "handsNumber", kHandOutputs);
    IBlock* palm = b.Add(p, "leap_catalog", "HandFeatures", "palm");
    IBlock* origin = b.Add(p, "leap_catalog", "HandFeatures", "origin");
    IBlock* place = b.Add(p, "base", "Distance3D", "place");
    b.SetInt(p, place, "Type", kSigned);
    IBlock* speed = b.Add(p, "leap_catalog", "VectorExtractor", "speed");
    IBlock* smooth = b.Add(p, "leap_catalog", "NewAlphaFilter", "smooth");
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", kColumns);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "leap_demo.txt");

    b.Link(p, leap, "handLS", hands, "handLS");
    b.Link(p, hands, "hand1", palm, "Hand");
    b.Link(p, hands, "hand2", origin, "Hand");
    b.Link(p, palm, "Position", place, "Input X");
    b.Link(p, origin, "Position", place, "Input Y");
    b.Link(p, palm, "Velocity", speed, "InputVector3D");
    b.Link(p, speed, "Module", smooth, "input");
    b.Link(p, place, "X Distance", row, "input_00");
    b.Link(p, place, "Z Distance", row, "input_01");
    b.Link(p, smooth, "output", row, "input_02");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildLeapDemo); }
