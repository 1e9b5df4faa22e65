// Builds the EPIX example patch through the kernel library and saves it in
// the XML patch format: an EPIX board's grey frames made a matrix, its corner
// (the frame's counter pixel and the seven after it on rows 0 and 1) written
// to a text file beside the patch each time a new frame comes.
//
//   grabber (framegrabber: the board mapped as "board", "rgb" off: 640 x 480 BW)
//     -> samples (image_to_matrix: 480 x 640)
//     -> corner (matrix_extract, integer: rows 0 to 1, columns 0 to 7)
//     -> file (intmatrix_to_file: "epix_demo.txt")
//
// The kernel folder's device map must name a board "board"; with the
// simulated boards (QEV_EPIX_SIMULATED=1) unit 0 mapped so, frame f's pixel at column x, row y is (x + y + f) mod 256, so
// the file's first item is the counter of the last frame written. The kernel
// folder must have QevBaseDatatypes, QevBase, QevBaseMath and QevEpix
// registered.
// Usage: qev_make_epix_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kExtractInteger = 1;
constexpr std::int32_t kCornerRows = 2;
constexpr std::int32_t kCornerColumns = 8;

counted_ref<IPatch> BuildEpixDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* grabber = b.Add(p, "epix", "framegrabber", "grabber");
    b.SetString(p, grabber, "deviceid", "board");
    b.SetBool(p, grabber, "rgb", false);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* corner = b.Add(p, "base", "matrix_extract", "corner");
    b.SetInt(p, corner, "type", kExtractInteger);
    b.SetInt(p, corner, "start_row", 0);
    b.SetInt(p, corner, "start_column", 0);
    b.SetInt(p, corner, "size_row", kCornerRows);
    b.SetInt(p, corner, "size_column", kCornerColumns);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "epix_demo.txt");

    b.Link(p, grabber, "output_video_stream", samples, "input_image");
    b.Link(p, samples, "output_matrix", corner, "input_matrix");
    b.Link(p, corner, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildEpixDemo); }
