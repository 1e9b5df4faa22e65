// Builds the silhouette example patch through the kernel library and saves it
// in the XML patch format: a square that steps back and forth by one column,
// made into grey pictures and taken as one blob, into the quantity of motion
// and the contraction index of the gesture catalog, both gathered by the
// matrix composer into the row written to a text file beside the patch.
//
//   tick (bang every 5 ms) -> steps (Counter 0, 1, circular)
//        -> places.active_input; tick -> sync-in of both generators below
//   at_0, at_1 (8 x 12 double matrices: a 4 x 4 square of 1 at rows 2 .. 5,
//        columns 4 .. 7 or 5 .. 8) -> places (input_selector of 2)
//        -> silhouette (MatrixDisplay: BW, 8 bits, the matrix on the value)
//        -> blob (ImgToSingleBlob)
//   blob, silhouette -> motion (quantity_of_motion: 2 frames, no weights, no
//        median, normalised by the blob's area)
//   blob -> contraction (ContractionIndex: the blob's area over its
//        rectangle's)
//   motion, contraction -> row (Matrix Composer: 1 x 2)
//        -> file ("silhouette_demo.txt")
//
// Each frame the square's leading column moved into it: four of its sixteen
// pixels, a quantity of motion of 0.25 at every frame from the second on;
// a square fills its rectangle, a contraction index of 1.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevBaseImaging and QevGestureProcessing registered.
// Usage: qev_make_silhouette_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 12;
constexpr std::int32_t kHeight = 8;
constexpr std::int32_t kSquare = 4;
constexpr std::int32_t kSquareRow = 2;
constexpr std::int32_t kSquareColumn = 4;
constexpr std::int32_t kPlaces = 2;
constexpr TIME kTickPeriod = 50000;  // 5 ms in 100-ns ticks
constexpr std::int32_t kCircular = 2;
constexpr std::int32_t kWindow = 2;
constexpr std::int32_t kNoWeights = 4;
constexpr std::int32_t kAllItems = 2;

counted_ref<IPatch> BuildSilhouetteDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto ticked = b.AddTickedSteps(p, kTickPeriod, kPlaces - 1, kCircular);
    IBlock* places = b.AddSteppedMatrices(p, "places", ticked, kPlaces, kHeight, kWidth,
                                          [](std::int32_t place, std::int32_t r, std::int32_t c) {
                                              const bool row = r >= kSquareRow && r < kSquareRow + kSquare;
                                              const bool column = c >= kSquareColumn + place &&
                                                                  c < kSquareColumn + place + kSquare;
                                              return row && column ? 1.0 : 0.0;
                                          });
    IBlock* silhouette = b.AddGreyPicture(p, "silhouette", places, "output", kWidth, kHeight);
    IBlock* blob = b.Add(p, "base", "extract_single_blob", "blob");
    b.Link(p, silhouette, "OutputImage", blob, "input");

    IBlock* motion = b.Add(p, "QevGP", "quantity_of_motion", "motion");
    b.SetInt(p, motion, "output_qom", kNoWeights);
    b.SetInt(p, motion, "window_lenght", kWindow);
    b.SetBool(p, motion, "median", false);
    b.Link(p, silhouette, "OutputImage", motion, "input_image");
    b.Link(p, blob, "output", motion, "input_blob");
    IBlock* contraction = b.Add(p, "QevGP", "ContractionIndex", "contraction");
    b.Link(p, blob, "output", contraction, "InputBlob");

    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 2);
    b.Link(p, motion, "output_qom", row, "input_00");
    b.Link(p, contraction, "OutputIndex", row, "input_01");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "silhouette_demo.txt");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSilhouetteDemo); }
