// Builds the composition example patch through the kernel library and saves
// it in the XML patch format: the image generator's colour bars with a red
// picture of a second generator put into a full-height band by Picture in
// picture, joined with that red picture by Image Concatenate and written by
// the write image block as a PNG file beside the patch.
//
//   bars (ImageGenerator: colour bars, 64 x 32, BGR, at patch start)
//   red (ImageGenerator: constant red, 32 x 32, BGR, at patch start)
//     -> pip (IppPictureInPicture: red resized into (16, 0, 16, 32) of bars,
//             integer coordinates, insert)
//     -> join (ImageConcatenation: pip's output, then red, side by side)
//     -> png (WriteImage: "composition_demo.png", format from the extension)
//
// The file, 96 x 32, holds the bars with columns 16 to 31 red and, right of
// them, 32 red columns.
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_composition_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr std::int32_t kConstant = 0;
constexpr std::int32_t kColorBars = 1;
constexpr std::int32_t kBgr = 2;
constexpr std::int32_t kIntegerCoordinates = 0;
constexpr std::int32_t kAutomatic = 36;

IBlock* AddGenerator(examples::PatchBuilder& b, IPatch& p, const char* label, std::int32_t width,
                     std::int32_t source)
{
    IBlock* generator = b.Add(p, "base", "image_generator", label);
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, 32);
    if (!p.SetBlockParameterValue(generator, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, generator, "color_model", kBgr);
    b.SetInt(p, generator, "source_type", source);
    return generator;
}

counted_ref<IPatch> BuildCompositionDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* bars = AddGenerator(b, p, "bars", 64, kColorBars);
    IBlock* red = AddGenerator(b, p, "red", 32, kConstant);
    counted_ref<IDatatype> colour(b.Services().CreateDatatype("kernel", "rgbcolor"));
    const RGB_COLOR_VALUE pure{1.0, 0.0, 0.0};
    dynamic_cast<IRGBColor&>(*colour.get()).SetValue(&pure);
    if (!p.SetBlockParameterValue(red, "constant_color", colour.get()))
        throw std::runtime_error("Parameter refused: constant_color");

    IBlock* pip = b.Add(p, "base", "image_pip", "pip");
    b.SetInt(p, pip, "coordinates_type", kIntegerCoordinates);
    counted_ref<IDatatype> band(b.Services().CreateDatatype("base", "roi2d_int"));
    dynamic_cast<IRoi2DInt&>(*band.get()).SetValue(16, 0, 16, 32);
    if (!p.SetBlockParameterValue(pip, "int_position", band.get()))
        throw std::runtime_error("Parameter refused: int_position");
    b.Link(p, bars, "output_video_stream", pip, "input_video_stream_1");
    b.Link(p, red, "output_video_stream", pip, "input_video_stream_2");

    IBlock* join = b.Add(p, "base", "ImageConcatenate", "join");
    b.Link(p, pip, "output_video_stream", join, "video_stream_1");
    b.Link(p, red, "output_video_stream", join, "video_stream_2");

    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "composition_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);
    b.Link(p, join, "video_stream", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildCompositionDemo); }
