// Builds the measurement example patch through the kernel library and saves
// it in the XML patch format: the image generator's ramp measured by the
// statistics and barycentre blocks, their doubles gathered into one row and
// written to a text file beside the patch.
//
//   ramp (ImageGenerator: ramp along x, offset 0, slope 4, 64 x 16, BW,
//         8 bits, at patch start)
//     -> statistics (GetImageStatistics: min, max, mean, stddev, sum)
//     -> centre (Pixel CoM: floating-point geometry: the area)
//   statistics.output_min .. output_sum, centre.area
//     -> row (MatrixComposer: all items at once, 1 x 6)
//     -> file ("measure_demo.txt")
//
// Column x of the ramp holds 4 x: the samples, as fractions of 255, run from
// 0 to 252 / 255 with the mean 126 / 255; the area is the mean sample over
// the full scale.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevBaseImaging registered.
// Usage: qev_make_measure_demo <kernel library> <output file>
#include <stdexcept>
#include <string>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kRamp = 5;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kHorizontal = 0;
constexpr std::int32_t kAllItems = 2;
constexpr std::int32_t kFloatingPoint = 0;

counted_ref<IPatch> BuildMeasureDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* ramp = b.Add(p, "base", "image_generator", "ramp");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(64, 16);
    if (!p.SetBlockParameterValue(ramp, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, ramp, "color_model", kBW);
    b.SetInt(p, ramp, "source_type", kRamp);
    b.SetInt(p, ramp, "axis", kHorizontal);
    b.SetDouble(p, ramp, "ramp_slope", 4.0);
    IBlock* statistics = b.Add(p, "base", "image_statistics", "statistics");
    IBlock* centre = b.Add(p, "base", "image_baricenter", "centre");
    b.SetInt(p, centre, "geometry-type", kFloatingPoint);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 6);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "measure_demo.txt");

    b.Link(p, ramp, "output_video_stream", statistics, "input_video_stream");
    b.Link(p, ramp, "output_video_stream", centre, "Input_0");
    const char* const values[] = {"output_min", "output_max", "output_mean", "output_stddev", "output_sum"};
    for (int i = 0; i < 5; ++i)
        b.Link(p, statistics, values[i], row, ("input_0" + std::to_string(i)).c_str());
    b.Link(p, centre, "area", row, "input_05");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMeasureDemo); }
