// Builds the RGB-D common example patch through the kernel library and saves
// it in the XML patch format: one frame of an Xsens motion-capture suit, a
// row of the 189 values 0, 1, 2, ..., made a 3D skeleton by CreateSkeleton3D.
//
//   vector (1 x 189 double matrix: 0 .. 188) -> skeleton (CreateSkeleton3D-Double:
//          Xsens)
//   skeleton.output_labelled_set_3d -> joints (FormatGenericAsString: the
//          joints as text)
//
// Segment k takes values 7k .. 7k + 6: its position (7k, 7k + 1, 7k + 2) and
// its rotation angles (7k + 4, 7k + 5, 7k + 6); PELVIS is at (0, 1, 2), HEAD
// at (42, 43, 44), PROP4 at (182, 183, 184). The joints' text is read through
// the remote test client.
// The kernel folder must have QevBaseDatatypes, QevBaseStrings and
// QevRGB-D_Common registered.
// Usage: qev_make_rgbd_common_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kXsensValues = 189;
constexpr std::int32_t kXsens = 0;

counted_ref<IPatch> BuildRgbdCommonDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* vector = b.Add(p, "doublematrix_generator", "vector");
    b.SetDoubleMatrix(p, vector, "value", 1, kXsensValues, [](std::int32_t, std::int32_t c) { return double(c); });
    IBlock* skeleton = b.Add(p, "RGB-D_Common", "CreateSkeleton3D-Double", "skeleton");
    b.SetInt(p, skeleton, "skeletontypeeration", kXsens);
    b.Link(p, vector, "output", skeleton, "inputmatrix");
    IBlock* joints = b.Add(p, "base", "format_generic_as_string", "joints");
    b.Link(p, skeleton, "output_labelled_set_3d", joints, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildRgbdCommonDemo); }
