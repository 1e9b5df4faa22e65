// Builds the geometry example patch through the kernel library and saves it
// in the XML patch format: the image generator's colour bars mirrored left to
// right, transposed into horizontal stripes, a part of them chosen by Set ROI
// and moved by Move Image ROI onto a background colour, written by the write
// image block as a PNG file beside the patch.
//
//   bars (ImageGenerator: colour bars, 64 x 16, BGR, at patch start)
//     -> mirror (ImageMirror: vertical axis, in place)
//     -> turn (ImageTranspose: 16 x 64, eight stripes of 8 rows)
//     -> roi (SetROI: integer coordinates (4, 0, 8, 16), in place)
//     -> move (MoveImageRoi: centre to (8, 40) in pixels, background (0.2, 0.4, 0.2), whole output)
//     -> png (WriteImage: "geometry_demo.png", format from the extension)
//
// The file is 16 x 64 of the background colour with the top two stripes'
// middle 8 columns (black and blue) at (4, 32, 8, 16).
// The kernel folder must have QevBaseDatatypes and QevBaseImaging registered.
// Usage: qev_make_geometry_demo <kernel library> <output file>
#include <stdexcept>
#include <string>

#include "examples/patch_builder.h"
#include "qev/IPoint2D.h"
#include "qev/IRoi2D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr std::int32_t kColorBars = 1;
constexpr std::int32_t kBgr = 2;
constexpr std::int32_t kVerticalAxis = 1;
constexpr std::int32_t kIntegerCoordinates = 0;
constexpr std::int32_t kCentre = 0;
constexpr std::int32_t kIntegerPoint = 2;
constexpr std::int32_t kAutomatic = 36;

void SetValue(IPatch& p, IBlock* block, const char* id, IDatatype* value)
{
    if (!p.SetBlockParameterValue(block, id, value))
        throw std::runtime_error(std::string("Parameter refused: ") + id);
}

counted_ref<IPatch> BuildGeometryDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* bars = b.Add(p, "base", "image_generator", "bars");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(64, 16);
    SetValue(p, bars, "size", size.get());
    b.SetInt(p, bars, "color_model", kBgr);
    b.SetInt(p, bars, "source_type", kColorBars);

    IBlock* mirror = b.Add(p, "base", "image_mirror", "mirror");
    b.SetInt(p, mirror, "axis", kVerticalAxis);
    b.Link(p, bars, "output_video_stream", mirror, "input_video_stream");

    IBlock* turn = b.Add(p, "base", "image_transpose", "turn");
    b.Link(p, mirror, "output_video_stream", turn, "input_video_stream");

    IBlock* roi = b.Add(p, "base", "image_set_roi", "roi");
    b.SetInt(p, roi, "coordinates_type", kIntegerCoordinates);
    counted_ref<IDatatype> rect(b.Services().CreateDatatype("base", "roi2d_int"));
    dynamic_cast<IRoi2DInt&>(*rect.get()).SetValue(ROI_2D_INT{4, 0, 8, 16});
    SetValue(p, roi, "int_roi", rect.get());
    b.Link(p, turn, "output_video_stream", roi, "input_video_stream");

    IBlock* move = b.Add(p, "base", "move_image_roi", "move");
    b.SetInt(p, move, "Mode", kCentre);
    b.SetInt(p, move, "ReferencePositionType", kIntegerPoint);
    counted_ref<IDatatype> position(b.Services().CreateDatatype("base", "point_2d_int"));
    dynamic_cast<IPoint2DInt&>(*position.get()).SetPoint(8, 40);
    SetValue(p, move, "Position", position.get());
    counted_ref<IDatatype> colour(b.Services().CreateDatatype("kernel", "rgbcolor"));
    const RGB_COLOR_VALUE background{0.2, 0.4, 0.2};
    dynamic_cast<IRGBColor&>(*colour.get()).SetValue(&background);
    SetValue(p, move, "BgColor", colour.get());
    b.SetBool(p, move, "SetOutputROI", false);
    b.Link(p, roi, "output_video_stream", move, "InputImage");

    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "geometry_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);
    b.Link(p, move, "OutputImage", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildGeometryDemo); }
