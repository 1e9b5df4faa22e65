// Builds the drawing example patch through the kernel library and saves it
// in the XML patch format: a filled and a framed rectangle drawn on the
// image generator's constant grey, the bright pixels taken as one blob, and
// that blob painted in colour on a background of its own, written by the
// write image block as a PNG file beside the patch.
//
//   grey (ImageGenerator: constant (0.2, 0.2, 0.2), 64 x 48, BW, at patch start)
//     -> filled (DrawFilledShape: Filled Rectangle, pixels (8, 8, 20, 16), white, alpha 1)
//     -> framed (DrawFilledShape: Frame Rectangle, pixels (36, 12, 16, 20), thickness 3, white)
//     -> blob (ImgToSingleBlob: threshold 0.5)
//     -> painted (DrawBlob: Custom, 64 x 48 BGR, background (20, 40, 80), blob (255, 200, 0))
//     -> png (WriteImage: "drawing_demo.png", format from the extension)
//
// The grey (51) stays below the threshold (127): the blob is the filled
// rectangle, x 8 to 27 and y 8 to 23, and the frame around the outside of the
// other, x 33 to 54 and y 9 to 34 without x 36 to 51 and y 12 to 31. The file
// holds those pixels in (255, 200, 0) and every other one in (20, 40, 80).
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_drawing_demo <kernel library> <output file>
#include <stdexcept>

#include "examples/patch_builder.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kBw = 0;
constexpr std::int32_t kConstant = 0;
constexpr std::int32_t kPixels = 1;
constexpr std::int32_t kFrameRect = 1;
constexpr std::int32_t kCustom = 1;
constexpr std::int32_t kBgrItem = 2;
constexpr std::int32_t kAutomatic = 36;

void SetValue(IPatch& patch, IBlock* block, const char* id, IDatatype* value)
{
    if (!patch.SetBlockParameterValue(block, id, value))
        throw std::runtime_error(std::string("Parameter refused: ") + id);
}

void SetSize(examples::PatchBuilder& b, IPatch& patch, IBlock* block, const char* id)
{
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(kWidth, kHeight);
    SetValue(patch, block, id, size.get());
}

void SetColor(examples::PatchBuilder& b, IPatch& patch, IBlock* block, const char* id, const RGB_COLOR_VALUE& color)
{
    counted_ref<IDatatype> value(b.Services().CreateDatatype("kernel", "rgbcolor"));
    dynamic_cast<IRGBColor&>(*value.get()).SetValue(&color);
    SetValue(patch, block, id, value.get());
}

// A rectangle drawer in pixels, white and opaque.
IBlock* AddRectangle(examples::PatchBuilder& b, IPatch& patch, const char* label, const ROI_2D_INT& rect)
{
    IBlock* block = b.Add(patch, "base", "draw_filled_shapes", label);
    b.SetInt(patch, block, "coordinates_type", kPixels);
    SetColor(b, patch, block, "color", {1.0, 1.0, 1.0});
    b.SetDouble(patch, block, "alpha", 1.0);
    counted_ref<IDatatype> value(b.Services().CreateDatatype("base", "roi2d_int"));
    dynamic_cast<IRoi2DInt&>(*value.get()).SetValue(rect);
    SetValue(patch, block, "rect", value.get());
    return block;
}

counted_ref<IPatch> BuildDrawingDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* grey = b.Add(p, "base", "image_generator", "grey");
    SetSize(b, p, grey, "size");
    b.SetInt(p, grey, "color_model", kBw);
    b.SetInt(p, grey, "source_type", kConstant);
    SetColor(b, p, grey, "constant_color", {0.2, 0.2, 0.2});
    IBlock* filled = AddRectangle(b, p, "filled", {8, 8, 20, 16});
    IBlock* framed = AddRectangle(b, p, "framed", {36, 12, 16, 20});
    b.SetInt(p, framed, "operation_type", kFrameRect);
    b.SetInt(p, framed, "tickness", 3);
    IBlock* blob = b.Add(p, "base", "extract_single_blob", "blob");
    IBlock* painted = b.Add(p, "base", "DrawBlob", "painted");
    b.SetInt(p, painted, "Background", kCustom);
    SetSize(b, p, painted, "Size");
    b.SetInt(p, painted, "ColorModel", kBgrItem);
    b.SetInt(p, painted, "Red", 20);
    b.SetInt(p, painted, "Green", 40);
    b.SetInt(p, painted, "Blue", 80);
    b.SetInt(p, painted, "RedFill", 255);
    b.SetInt(p, painted, "GreenFill", 200);
    b.SetInt(p, painted, "BlueFill", 0);
    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "drawing_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);

    b.Link(p, grey, "output_video_stream", filled, "input");
    b.Link(p, filled, "output", framed, "input");
    b.Link(p, framed, "output", blob, "input");
    b.Link(p, blob, "output", painted, "Input_blob");
    b.Link(p, painted, "Output_Image", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildDrawingDemo); }
