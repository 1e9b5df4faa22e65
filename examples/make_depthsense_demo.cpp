// Builds the DepthSense example patch through the kernel library and saves it
// in the XML patch format: a DepthSense camera's depth map made a matrix and
// its centre pixel written to a text file beside the patch.
//
//   camera (DepthSenseExtractor: depth map QVGA 320 x 240 at 30 fps, colour
//          RGB 24 bit QVGA) .Map_1
//     -> samples (image_to_matrix: 240 x 320 millimetres)
//     -> centre (matrix_extract, integer: row 120, column 160, 1 x 1)
//     -> file (intmatrix_to_file: "depthsense_demo.txt")
//
// Run with QEV_RGBD_SIMULATED=1, the simulated camera shows a person standing
// in the middle of the frame 1500 mm away before a wall at 3000 mm: the file
// holds 1500. Without a camera the extractor offers "No Device Found" and
// does not start. The kernel folder must have QevBaseDatatypes, QevBase,
// QevBaseMath and QevRGB-D_DepthSense registered.
// Usage: qev_make_depthsense_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kQVGA = 4;
constexpr std::int32_t kRgb24 = 1;
constexpr std::int32_t kBlackAndWhite = 1;
constexpr std::int32_t kCentreRow = 120;
constexpr std::int32_t kCentreColumn = 160;
constexpr std::int32_t kExtractInteger = 1;

counted_ref<IPatch> BuildDepthSenseDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* camera = b.Add(p, "RGB-D_DepthSense", "DepthSenseExtractor", "camera");
    b.SetInt(p, camera, "Depth_Format", kBlackAndWhite);
    b.SetInt(p, camera, "Depth_Size", kQVGA);
    b.SetInt(p, camera, "Image_Format", kRgb24);
    b.SetInt(p, camera, "Image_Size", kQVGA);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* centre = b.Add(p, "base", "matrix_extract", "centre");
    b.SetInt(p, centre, "type", kExtractInteger);
    b.SetInt(p, centre, "start_row", kCentreRow);
    b.SetInt(p, centre, "start_column", kCentreColumn);
    b.SetInt(p, centre, "size_row", 1);
    b.SetInt(p, centre, "size_column", 1);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "depthsense_demo.txt");

    b.Link(p, camera, "Map_1", samples, "input_image");
    b.Link(p, samples, "output_matrix", centre, "input_matrix");
    b.Link(p, centre, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDepthSenseDemo); }
