// Builds the histogram blocks example patch through the kernel library and
// saves it in the XML patch format: the image generator's ramp counted by the
// image histogram block in 16 bins and the counts written to a text file
// beside the patch.
//
//   ramp (ImageGenerator: ramp along x, offset 0, slope 1, 256 x 4, BW,
//         8 bits, at patch start)
//     -> histogram (Histogram: 16 even bins over [0, 256), counts)
//     -> file ("histogram_blocks_demo.txt")
//
// Column x of the ramp holds x: every bin of 16 levels holds 16 columns of
// 4 pixels, 64 counts each.
// The kernel folder must have QevBaseDatatypes, QevBase and QevBaseImaging
// registered.
// Usage: qev_make_histogram_blocks_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRamp = 5;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kHorizontal = 0;
constexpr std::int32_t kBins = 16;

counted_ref<IPatch> BuildHistogramBlocksDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "base", "image_generator", "ramp");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(256, 4);
    if (!p.SetBlockParameterValue(ramp, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, ramp, "color_model", kBW);
    b.SetInt(p, ramp, "source_type", kRamp);
    b.SetInt(p, ramp, "axis", kHorizontal);
    b.SetDouble(p, ramp, "ramp_slope", 1.0);
    IBlock* histogram = b.Add(p, "base", "image_histogram", "histogram");
    b.SetInt(p, histogram, "num_bins", kBins);
    b.SetBool(p, histogram, "normalized", false);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "histogram_blocks_demo.txt");

    b.Link(p, ramp, "output_video_stream", histogram, "input");
    b.Link(p, histogram, "output_hist", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildHistogramBlocksDemo); }
