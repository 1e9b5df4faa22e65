// Builds the imaging example patch through the kernel library and saves it
// in the XML patch format: the image generator's colour bars, doubled in
// size by the image converter and written by the write image block as a PNG
// file beside the patch.
//
//   bars (ImageGenerator: colour bars, 100 x 20, BGR, at patch start)
//     -> twice (ImageConverter: 200 x 40, nearest neighbour)
//     -> png (WriteImage: "imaging_demo.png", format from the extension)
//
// The file holds eight bars of 24 columns (white, yellow, cyan, green,
// magenta, red, blue, black) and, right of them, the 8 columns that the
// generator leaves unpainted.
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_imaging_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kColorBars = 1;
constexpr std::int32_t kBgr = 2;
constexpr std::int32_t kNearest = 0;
constexpr std::int32_t kAutomatic = 36;

void SetSize(examples::PatchBuilder& b, IPatch& patch, IBlock* block, std::int32_t width, std::int32_t height)
{
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, height);
    if (!patch.SetBlockParameterValue(block, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
}

counted_ref<IPatch> BuildImagingDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* bars = b.Add(p, "base", "image_generator", "bars");
    SetSize(b, p, bars, 100, 20);
    b.SetInt(p, bars, "color_model", kBgr);
    b.SetInt(p, bars, "source_type", kColorBars);
    IBlock* twice = b.Add(p, "base", "image_converter", "twice");
    SetSize(b, p, twice, 200, 40);
    b.SetInt(p, twice, "interpolation", kNearest);
    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "imaging_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);

    b.Link(p, bars, "output_video_stream", twice, "input");
    b.Link(p, twice, "output", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildImagingDemo); }
