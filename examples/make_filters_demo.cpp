// Builds the filters example patch through the kernel library and saves it
// in the XML patch format: the image generator's Jaehne pattern, written as
// it is and, through three filter blocks in a row, written again, both as
// PNG files beside the patch.
//
//   pattern (ImageGenerator: Jaehne, 96 x 64, BW, 8 bits, at patch start)
//     -> original (WriteImage: "filters_demo_in.png")
//     -> gauss (ImageFilter: Gauss 3x3)
//     -> median (ImageMedianFilter: 3 x 3)
//     -> erode (ImageMorphologicalOperation: Erode, 1 iteration)
//     -> filtered (WriteImage: "filters_demo.png")
//
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_filters_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kJaehne = 4;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kGauss3x3 = 8;
constexpr std::int32_t kErode = 0;
constexpr std::int32_t kAutomatic = 36;

counted_ref<IPatch> BuildFiltersDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* pattern = b.Add(p, "base", "image_generator", "pattern");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(96, 64);
    if (!p.SetBlockParameterValue(pattern, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, pattern, "color_model", kBW);
    b.SetInt(p, pattern, "source_type", kJaehne);
    IBlock* original = b.Add(p, "base", "write_image", "original");
    b.SetString(p, original, "path", "filters_demo_in.png");
    b.SetInt(p, original, "image_file_type", kAutomatic);
    IBlock* gauss = b.Add(p, "base", "image_fixed_filter", "gauss");
    b.SetInt(p, gauss, "filter", kGauss3x3);
    IBlock* median = b.Add(p, "base", "image_median_filter", "median");
    IBlock* erode = b.Add(p, "base", "image-morphological-op", "erode");
    b.SetInt(p, erode, "op-type", kErode);
    b.SetInt(p, erode, "iteractions", 1);
    IBlock* filtered = b.Add(p, "base", "write_image", "filtered");
    b.SetString(p, filtered, "path", "filters_demo.png");
    b.SetInt(p, filtered, "image_file_type", kAutomatic);

    b.Link(p, pattern, "output_video_stream", original, "input");
    b.Link(p, pattern, "output_video_stream", gauss, "input_video_stream");
    b.Link(p, gauss, "output_video_stream", median, "input_video_stream");
    b.Link(p, median, "output_video_stream", erode, "input_video_stream");
    b.Link(p, erode, "output_video_stream", filtered, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildFiltersDemo); }
