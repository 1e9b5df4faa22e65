// Builds the motion history example patch through the kernel library and
// saves it in the XML patch format: a square that steps round a ring of
// columns, made into grey pictures, into the motion history block, whose
// quantity of motion is gathered four at a time by the matrix composer and
// written to a text file beside the patch.
//
//   tick (bang every 5 ms) -> steps (Counter 0 ... 11, circular)
//        -> ring.active_input; tick -> sync-in of every generator below
//   at_0 ... at_11 (4 x 12 double matrices: a 2 x 2 square of 1 at rows 1
//        and 2, columns p and p + 1 modulo 12) -> ring (input_selector of 12)
//        -> silhouette (MatrixDisplay: BW, 8 bits, the matrix on the value)
//        -> motion (mhi: timestamp history of 4 frames, colour model kept,
//        difference mode)
//   motion.output_motion -> gathered (Matrix Composer: by row, 4 x 1)
//        -> file ("motion_history_demo.txt")
//
// Each frame the square moves one column on: the history holds its last
// five places, six columns, and less the square's own two columns leaves
// four columns of two pixels that moved recently, twice the square's area of
// four pixels. Once the history is full the quantity of motion is 2 at every
// frame, and every four frames the file holds the column [2; 2; 2; 2].
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevFiltering registered.
// Usage: qev_make_motion_history_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 12;
constexpr std::int32_t kHeight = 4;
constexpr std::int32_t kSquare = 2;
constexpr std::int32_t kSquareRow = 1;
constexpr TIME kTickPeriod = 50000;  // 5 ms in 100-ns ticks
constexpr std::int32_t kCircular = 2;
constexpr std::int32_t kFrameHistory = 4;
constexpr std::int32_t kByRow = 0;
constexpr std::int32_t kGathered = 4;

counted_ref<IPatch> BuildMotionHistoryDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto ticked = b.AddTickedSteps(p, kTickPeriod, kWidth - 1, kCircular);
    IBlock* ring = b.AddSteppedMatrices(p, "ring", ticked, kWidth, kHeight, kWidth,
                                        [](std::int32_t place, std::int32_t r, std::int32_t c) {
                                            const bool row = r >= kSquareRow && r < kSquareRow + kSquare;
                                            const bool column = (c - place + kWidth) % kWidth < kSquare;
                                            return row && column ? 1.0 : 0.0;
                                        });
    IBlock* silhouette = b.AddGreyPicture(p, "silhouette", ring, "output", kWidth, kHeight);

    IBlock* motion = b.Add(p, "base", "mhi", "motion");
    b.SetBool(p, motion, "integration-mode", false);
    b.SetInt(p, motion, "frame-history", kFrameHistory);
    b.Link(p, silhouette, "OutputImage", motion, "input_video_stream");

    IBlock* gathered = b.Add(p, "base", "Matrix Composer", "gathered");
    b.SetInt(p, gathered, "mode", kByRow);
    b.SetInt(p, gathered, "Rows", kGathered);
    b.SetInt(p, gathered, "Columns", 1);
    b.Link(p, motion, "output_motion", gathered, "input_00");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "motion_history_demo.txt");
    b.Link(p, gathered, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMotionHistoryDemo); }
