// Builds the IDS example patch through the kernel library and saves it in the
// XML patch format: an IDS uEye camera's frames made a matrix, the row that
// holds the frame number and one probe column written to a text file beside
// the patch.
//
//   camera (IDSGberrab: the camera mapped as "camera", VGA 640 x 480, region
//          (0, 0, 0.5, 0.5) in fractions, so 320 x 240 at the corner,
//          vertical mirror: each row reversed)
//     -> samples (image_to_matrix: 480 x 640, the region at its own place)
//     -> row (matrix_extract, integer: row 0, columns 0 to 319)
//     -> column (matrix_extract, integer: rows 0 to 239 of column 100)
//        -> turned (matrix_operations, Integer: 1 x 240)
//     row, turned -> joined (matrix_concatenate, Integer, by row: 1 x 560)
//     -> file (intmatrix_to_file: "ids_demo.txt")
//
// The kernel folder's device map must name a camera "camera". With the
// simulated camera (QEV_IDS_SIMULATED=1, camera 1) each frame is the
// sensor's ramp at the region's place, with the frame number in its first
// four bytes; the mirror puts them at the end of row 0 (columns 319 to 316,
// lowest byte first). The kernel folder must have QevBaseDatatypes, QevBase,
// QevBaseMath and QevIDS registered.
// Usage: qev_make_ids_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/IRoi2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kVGA = 8;
constexpr std::int32_t kRegionWidth = 320;
constexpr std::int32_t kRegionHeight = 240;
constexpr std::int32_t kProbeColumn = 100;
constexpr std::int32_t kExtractInteger = 1;
constexpr std::int32_t kInteger = 0;
constexpr std::int32_t kByRow = 0;

IBlock* AddWindow(examples::PatchBuilder& b, IPatch& p, const char* label, std::int32_t row, std::int32_t column,
                  std::int32_t rows, std::int32_t columns)
{
    IBlock* window = b.Add(p, "base", "matrix_extract", label);
    b.SetInt(p, window, "type", kExtractInteger);
    b.SetInt(p, window, "start_row", row);
    b.SetInt(p, window, "start_column", column);
    b.SetInt(p, window, "size_row", rows);
    b.SetInt(p, window, "size_column", columns);
    return window;
}

counted_ref<IPatch> BuildIDSDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* camera = b.Add(p, "IDS", "IDSGberrab", "camera");
    b.SetString(p, camera, "device_name", "camera");
    b.SetInt(p, camera, "format_type", kVGA);
    b.SetBool(p, camera, "vertical_mirror", true);
    counted_ref<IDatatype> region(b.Services().CreateDatatype("base", "roi2d_double"));
    auto& corner = dynamic_cast<IRoi2DDouble&>(*region.get());
    corner.SetValue(0.0, 0.0, 0.5, 0.5);
    corner.SetWholeImage(false);
    b.SetValue(p, camera, "double_source_roi", region.get());

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* row = AddWindow(b, p, "row", 0, 0, 1, kRegionWidth);
    IBlock* column = AddWindow(b, p, "column", 0, kProbeColumn, kRegionHeight, 1);
    IBlock* turned = b.Add(p, "base", "matrix_operations", "turned");
    b.SetInt(p, turned, "type", kInteger);
    IBlock* joined = b.Add(p, "base", "matrix_concatenate", "joined");
    b.SetInt(p, joined, "type", kInteger);
    b.SetInt(p, joined, "mode", kByRow);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "ids_demo.txt");

    b.Link(p, camera, "output", samples, "input_image");
    b.Link(p, samples, "output_matrix", row, "input_matrix");
    b.Link(p, samples, "output_matrix", column, "input_matrix");
    b.Link(p, column, "output_matrix", turned, "input");
    b.Link(p, row, "output_matrix", joined, "input1");
    b.Link(p, turned, "output", joined, "input2");
    b.Link(p, joined, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildIDSDemo); }
