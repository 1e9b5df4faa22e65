// Builds the skeleton manipulator example patch through the kernel library
// and saves it in the XML patch format: one frame of an Animazoo
// motion-capture suit, 78 values (all x, then all y, then all z of its 26
// joints), made a 3D skeleton by CreateSkeleton3D at every tick, then moved,
// turned and projected by SkeletonManipulator3D.
//
//   tick (bang every 50 ms) -> sync-in of vector
//   vector (1 x 78 double matrix: joint i at (i / 100, 0.1 + (i mod 4) / 100,
//          2 i / 100)) -> skeleton (CreateSkeleton3D-Double: Animazoo)
//   skeleton.output_labelled_set_3d -> manipulator (SkeletonManipulator3D:
//          translated to (0, 0, 0) by its joint "Hip", turned by (0, pi/2, 0)
//          about it, projected on the XY plane)
//   manipulator.Output_Skeleton -> projected (FormatGenericAsString: the
//          projected joints as text)
//
// Hip, joint 0, goes to the origin; the turn about y takes (x, y, z) to
// (z, y, -x), so that joint i shows at (2 i / 100, (i mod 4) / 100) on the
// plane. The projected joints' text is read through the remote test client.
// The kernel folder must have QevBaseDatatypes, QevBaseStrings, QevRGB-D_Common
// and QevGestureProcessing registered.
// Usage: qev_make_skeleton_manipulator_demo <kernel library> <output file>
#include <numbers>

#include "examples/patch_builder.h"
#include "qev/IGeometric3D.h"
#include "qev/IShapes3D.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 500000;  // 50 ms in 100-ns ticks
constexpr std::int32_t kJoints = 26;
constexpr std::int32_t kAnimazoo = 1;
constexpr std::int32_t kTranslateTo = 1;
constexpr std::int32_t kRotateBy = 2;
constexpr std::int32_t kPlaneXY = 0;

// Joint i of the frame: x, y or z as the vector holds them.
double Coordinate(std::int32_t column)
{
    const std::int32_t joint = column % kJoints;
    switch (column / kJoints) {
    case 0: return joint / 100.0;
    case 1: return 0.1 + (joint % 4) / 100.0;
    default: return 2 * joint / 100.0;
    }
}

void SetPoint(examples::PatchBuilder& b, IPatch& p, IBlock* block, const char* id, double x, double y, double z)
{
    counted_ref<IDatatype> point(b.Services().CreateDatatype("base", "base_geometric_point_3d_double"));
    dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(x, y, z);
    b.SetValue(p, block, id, point.get());
}

counted_ref<IPatch> BuildSkeletonManipulatorDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* vector = b.Add(p, "doublematrix_generator", "vector");
    b.SetDoubleMatrix(p, vector, "value", 1, 3 * kJoints, [](std::int32_t, std::int32_t c) { return Coordinate(c); });
    b.LinkToSyncIn(p, tick, "bang", vector);
    IBlock* skeleton = b.Add(p, "RGB-D_Common", "CreateSkeleton3D-Double", "skeleton");
    b.SetInt(p, skeleton, "skeletontypeeration", kAnimazoo);
    b.Link(p, vector, "output", skeleton, "inputmatrix");

    IBlock* manipulator = b.Add(p, "QevGP", "SkeletonManipulator3D", "manipulator");
    b.SetString(p, manipulator, "Reference_Label", "Hip");
    b.SetInt(p, manipulator, "Skeleton_translation", kTranslateTo);
    SetPoint(b, p, manipulator, "Translate_To", 0, 0, 0);
    b.SetInt(p, manipulator, "Skeleton_Rotation", kRotateBy);
    SetPoint(b, p, manipulator, "Rotate_To", 0, std::numbers::pi / 2, 0);
    b.SetBool(p, manipulator, "Project_On_2D_plane ", true);
    b.SetInt(p, manipulator, "Projection_Plane", kPlaneXY);
    b.Link(p, skeleton, "output_labelled_set_3d", manipulator, "Input_skeleton");
    IBlock* projected = b.Add(p, "base", "format_generic_as_string", "projected");
    b.Link(p, manipulator, "Output_Skeleton", projected, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSkeletonManipulatorDemo); }
