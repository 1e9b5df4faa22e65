// Builds the SI-1280 example patch through the kernel library and saves it in
// the XML patch format: a Silicon Imaging SI-1280 camera's 12-bit frames of a
// 64 x 48 window made a matrix, row 0 of each frame written to a text file
// beside the patch.
//
//   camera (SI-1280: size 64 x 48, 12-bit resolution, clock 60 MHz, a queue
//          of 16 frames: the simulated camera delivers faster than the
//          patch takes, and the frames past the queue are dropped and said)
//     -> samples (image_to_matrix: 48 x 64, the 16-bit samples)
//     -> row (matrix_extract, integer: row 0, columns 0 to 63)
//     -> file (intmatrix_to_file: "si1280_demo.txt")
//
// With the simulated camera (QEV_SI1280_SIMULATED=1) sample (r, c) of frame n
// is (n + r + c) modulo 4096: column 0 of row 0 is the frame's counter, and
// the file holds the last frame taken. The kernel folder must have
// QevBaseDatatypes, QevBase, QevBaseMath and QevSiliconImaging registered.
// Usage: qev_make_si1280_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kTwelveBits = 1;
constexpr std::int32_t k60MHz = 17;
constexpr std::int32_t kQueueFrames = 16;
constexpr std::int32_t kExtractInteger = 1;

counted_ref<IPatch> BuildSI1280Demo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* camera = b.Add(p, "base", "SI-1280", "camera");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(kWidth, kHeight);
    b.SetValue(p, camera, "size", size.get());
    b.SetInt(p, camera, "bit_resolution", kTwelveBits);
    b.SetInt(p, camera, "clock", k60MHz);
    b.SetInt(p, camera, "max_queue_size", kQueueFrames);

    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* row = b.Add(p, "base", "matrix_extract", "row");
    b.SetInt(p, row, "type", kExtractInteger);
    b.SetInt(p, row, "start_row", 0);
    b.SetInt(p, row, "start_column", 0);
    b.SetInt(p, row, "size_row", 1);
    b.SetInt(p, row, "size_column", kWidth);
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "si1280_demo.txt");

    b.Link(p, camera, "video_stream", samples, "input_image");
    b.Link(p, samples, "output_matrix", row, "input_matrix");
    b.Link(p, row, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSI1280Demo); }
