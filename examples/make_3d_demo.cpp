// Builds the 3D example patch through the kernel library and saves it in the
// XML patch format: a space of a blue-grey background lit by a light just
// before it, with its axes, a small orange rectangle in front of its centre
// and a row of red points above it, drawn off screen and written as a matrix
// to a text file beside the patch.
//
//   space (SpaceGenerator: background (0.2, 0.4, 0.6), lit)
//     -> lit (SpaceAddLight, light 0 <- lamp (Light3DGenerator: positional
//             at (0, 0, 3.5), no ambient))
//     -> objects (SpaceAddObjs, object 0 <- rectangle (Obj3DGenerator:
//                 0.3 x 0.3 about (0, 0, 0.5), orange (1, 0.5, 0), 1 slice))
//     -> points (SpaceAddLabelledSetDouble, on any input: spheres of radius
//                0.06 <- joints (CreateSkeleton3D-Double, Animazoo: joint k
//                at (-1.25 + 0.1 k, 1.2, 0) <- positions (a 1 x 78 matrix)))
//     -> draw (glDraw: 64 x 48, the free camera at (0, 0, 3), perspective,
//              axes of length 3 and the grid on the YZ plane, seen edge on,
//              0.4 each side of the origin)
//     -> samples (ImageToMatrix)
//     -> file (WriteMatrixToFile - int: "3d_demo.txt")
//   points -> view (Display3D: a 160 x 120 window of the same camera)
//
// The file holds 48 rows of 64 RGBA pixels: the background, lit by the lamp
// in front of its middle, bright there and dim in the corners, the red X
// axis along the middle rows to the right of the centre, the lit orange
// rectangle at the centre and the red points in a row near the top.
// The kernel folder must have QevBaseDatatypes, QevBase, QevRGB-D_Common and
// Qev3D registered.
// Usage: qev_make_3d_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "qev/ISize2D.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;
constexpr std::int32_t kViewWidth = 160;
constexpr std::int32_t kViewHeight = 120;
constexpr std::int32_t kGridYZ = 2;
constexpr double kGridHalfSide = 0.4;
constexpr std::int32_t kPositional = 1;
constexpr std::int32_t kAnimazoo = 1;
constexpr std::int32_t kJoints = 26;
constexpr std::int32_t kOnAnyInput = 1;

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
    IBlock* rectangle = b.Add(p, "3D", "Obj3DGenerator", "rectangle");
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_double"));
    dynamic_cast<ISize2DDouble&>(*size.get()).SetValue(0.3, 0.3);
    b.SetValue(p, rectangle, "ObjSize", size.get());
    counted_ref<IDatatype> place(b.Services().CreateDatatype("base", "point_3d_double"));
    dynamic_cast<IPoint3DDouble&>(*place.get()).SetValue(0, 0, 0.5);
    b.SetValue(p, rectangle, "ObjPos", place.get());
    counted_ref<IDatatype> orange(b.Services().CreateDatatype("kernel", "rgbcolor"));
    const RGB_COLOR_VALUE orangeValue{1, 0.5, 0};
    dynamic_cast<IRGBColor&>(*orange.get()).SetValue(&orangeValue);
    b.SetValue(p, rectangle, "ObjColor", orange.get());
    b.SetInt(p, rectangle, "ObjSlices", 1);
    IBlock* objects = b.Add(p, "3D", "SpaceAddObjs", "objects");
    b.SetInt(p, objects, "ParamEntries", 1);
    IBlock* positions = b.Add(p, "doublematrix_generator", "positions");
    b.SetDoubleMatrix(p, positions, "value", 1, 3 * kJoints, [](std::int32_t, std::int32_t c) {
        // All the x, then all the y, then all the z.
        const std::int32_t joint = c % kJoints;
        return c < kJoints ? -1.25 + 0.1 * joint : c < 2 * kJoints ? 1.2 : 0.0;
    });
    IBlock* joints = b.Add(p, "RGB-D_Common", "CreateSkeleton3D-Double", "joints");
    b.SetInt(p, joints, "skeletontypeeration", kAnimazoo);
    IBlock* points = b.Add(p, "3D", "SpaceAddLabelledSetDouble", "points");
    b.SetInt(p, points, "ActivationMode", kOnAnyInput);
    b.SetDouble(p, points, "PointRadius", 0.06);
    b.SetDouble(p, points, "DefaultPointsAlpha", 1);
    IBlock* draw = b.Add(p, "3D", "glDraw", "draw");
    b.SetInt(p, draw, "ImageWidth", kWidth);
    b.SetInt(p, draw, "ImageHeight", kHeight);
    b.SetInt(p, draw, "GridPlane", kGridYZ);
    // The grid stops before the rectangle, which hides it at the centre.
    b.SetDouble(p, draw, "GridDims", kGridHalfSide);
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "3d_demo.txt");

    b.Link(p, space, "OutputSpace", lit, "InputSpace");
    b.Link(p, lamp, "OutputLight", lit, "InputLight0");
    b.Link(p, lit, "OutputSpace", objects, "InputSpace");
    b.Link(p, rectangle, "OutputObject", objects, "InputObject0");
    b.Link(p, positions, "output", joints, "inputmatrix");
    b.Link(p, objects, "OutputSpace", points, "InputSpace");
    b.Link(p, joints, "output_labelled_set_3d", points, "input_labeled_set_3d");
    b.Link(p, points, "OutputSpace", draw, "Input3DSpace");
    b.Link(p, draw, "OutputImage", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    IBlock* view = b.Add(p, "3D", "GlDisplay", "view");
    b.SetInt(p, view, "CanvasWidth", kViewWidth);
    b.SetInt(p, view, "CanvasHeight", kViewHeight);
    b.Link(p, points, "OutputSpace", view, "InputSpace");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &Build3DDemo); }
