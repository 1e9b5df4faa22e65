// Builds the 3D example patch through the kernel library and saves it in the
// XML patch format: a space of a blue-grey background lit by a light just
// before it, with its axes, drawn off screen and written as a matrix to a
// text file beside the patch.
//
//   space (SpaceGenerator: background (0.2, 0.4, 0.6), lit)
//     -> lit (SpaceAddLight, light 0 <- lamp (Light3DGenerator: positional
//             at (0, 0, 3.5), no ambient))
//     -> draw (glDraw: 64 x 48, the free camera at (0, 0, 3), perspective,
//              axes of length 3 and the grid on the YZ plane, seen edge on)
//     -> samples (ImageToMatrix)
//     -> file (WriteMatrixToFile - int: "3d_demo.txt")
//
// The file holds 48 rows of 64 RGBA pixels: the background, lit by the lamp
// in front of its middle, bright there and dim in the corners, and the red X
// axis along the middle rows to the right of the centre.
// The kernel folder must have QevBaseDatatypes, QevBase and Qev3D
// registered.
// Usage: qev_make_3d_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kGridYZ = 2;
constexpr std::int32_t kPositional = 1;

counted_ref<IPatch> Build3DDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* space = b.Add(p, "3D", "SpaceGenerator", "space");
    counted_ref<IDatatype> colour(b.Services().CreateDatatype("kernel", "rgbcolor"));
    const RGB_COLOR_VALUE background{0.2, 0.4, 0.6};
    dynamic_cast<IRGBColor&>(*colour.get()).SetValue(&background);
    b.SetValue(p, space, "BgColor", colour.get());
    IBlock* lamp = b.Add(p, "3D", "Light3DGenerator", "lamp");
    b.SetInt(p, lamp, "Type", kPositional);
    counted_ref<IDatatype> position(b.Services().CreateDatatype("base", "point_3d_double"));
    dynamic_cast<IPoint3DDouble&>(*position.get()).SetValue(0, 0, 3.5);
    b.SetValue(p, lamp, "Pos", position.get());
    IBlock* lit = b.Add(p, "3D", "SpaceAddLight", "lit");
    IBlock* draw = b.Add(p, "3D", "glDraw", "draw");
    b.SetInt(p, draw, "ImageWidth", kWidth);
    b.SetInt(p, draw, "ImageHeight", kHeight);
    b.SetInt(p, draw, "GridPlane", kGridYZ);
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "3d_demo.txt");

    b.Link(p, space, "OutputSpace", lit, "InputSpace");
    b.Link(p, lamp, "OutputLight", lit, "InputLight0");
    b.Link(p, lit, "OutputSpace", draw, "Input3DSpace");
    b.Link(p, draw, "OutputImage", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &Build3DDemo); }
