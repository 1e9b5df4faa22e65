// Builds the image histogram example patch through the kernel library and
// saves it in the XML patch format: a ramp made into a grey picture, the
// picture added to itself by the kernel's arithmetic block, and the
// brightened picture's histogram written to a text file beside the patch.
//
//   ramp (8 x 8 double matrix in [0, 0.5]) -> picture (MatrixDisplay: grey,
//        the ramp on the value channel, 8 x 8)
//   picture -> brighter.input_1, picture -> brighter.input_2 (arith_op: Sum)
//   brighter -> histogram (Histogram: normalised, 1 x 256)
//        -> file ("image_histogram_demo.txt")
//
// The picture's eight columns hold the grey levels 255 * c / 14 cut to an
// integer (0 ... 127); the sum doubles each, so the file's histogram has 8
// bins of 1/8 at even levels up to 254.
// The kernel folder must have QevBaseDatatypes, QevBase and QevBaseMath
// registered.
// Usage: qev_make_image_histogram_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSize = 8;
constexpr std::int32_t kSum = 0;

counted_ref<IPatch> BuildImageHistogramDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "doublematrix_generator", "ramp");
    // Rising along each row, the same in every row.
    b.SetDoubleMatrix(p, ramp, "value", kSize, kSize,
                      [](std::int32_t, std::int32_t c) { return 0.5 * c / (kSize - 1); });
    IBlock* picture = b.AddGreyPicture(p, "picture", ramp, "output", kSize, kSize);
    IBlock* brighter = b.Add(p, "arith_op", "brighter");
    b.SetInt(p, brighter, "op_type", kSum);
    IBlock* histogram = b.Add(p, "base", "Histogram", "histogram");
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "image_histogram_demo.txt");

    b.Link(p, picture, "OutputImage", brighter, "input_1");
    b.Link(p, picture, "OutputImage", brighter, "input_2");
    b.Link(p, brighter, "output", histogram, "input_image");
    b.Link(p, histogram, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildImageHistogramDemo); }
