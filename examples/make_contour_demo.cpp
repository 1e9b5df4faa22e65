// Builds the contour example patch through the kernel library and saves it
// in the XML patch format: a cross, a figure with its arms spread, made into
// a grey picture and taken as one blob, whose outer contour goes through the
// curvature function into the body parts of the gesture catalog.
//
//   tick (bang every 50 ms) -> sync-in of figure
//   figure (16 x 24 double matrix: a cross of 1, its upright columns 10 .. 13
//        over rows 1 .. 14, its arms rows 5 .. 8 over columns 1 .. 22)
//        -> silhouette (MatrixDisplay: BW, 8 bits, the matrix on the value)
//        -> blob (ImgToSingleBlob)
//        -> contour (ExtractContours: the outer contour, real graphic, the
//           end points of its runs)
//        -> curvature (contourstolist)
//   curvature, contour -> parts (body_parts_from_curvature: sign changes
//        one position apart at least)
//   parts.output_min -> minima, parts.output_max -> maxima
//        (FormatGenericAsString: the labelled points as text)
//
// The finder leaves the blob's outermost pixels out: the cross it sees is
// one pixel thinner at every end. Its twelve corners turn left at the eight
// outer ones and right at the four armpits, so the curvature changes sign
// eight times; the parts are the extremum of each of the eight lobes.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevBaseStrings, QevBaseImaging and QevGestureProcessing registered.
// Usage: qev_make_contour_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 24;
constexpr std::int32_t kHeight = 16;
constexpr std::int32_t kUprightFirst = 10, kUprightLast = 13;
constexpr std::int32_t kArmsFirst = 5, kArmsLast = 8;
constexpr TIME kTickPeriod = 500000;  // 50 ms in 100-ns ticks
constexpr std::int32_t kRealGraphic = 3;
constexpr std::int32_t kSimple = 1;
constexpr std::int32_t kEveryChange = 1;

counted_ref<IPatch> BuildContourDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* figure = b.Add(p, "doublematrix_generator", "figure");
    b.SetDoubleMatrix(p, figure, "value", kHeight, kWidth, [](std::int32_t r, std::int32_t c) {
        const bool upright = c >= kUprightFirst && c <= kUprightLast && r >= 1 && r <= kHeight - 2;
        const bool arms = r >= kArmsFirst && r <= kArmsLast && c >= 1 && c <= kWidth - 2;
        return upright || arms ? 1.0 : 0.0;
    });
    b.LinkToSyncIn(p, tick, "bang", figure);
    IBlock* silhouette = b.AddGreyPicture(p, "silhouette", figure, "output", kWidth, kHeight);
    IBlock* blob = b.Add(p, "base", "extract_single_blob", "blob");
    b.Link(p, silhouette, "OutputImage", blob, "input");

    IBlock* contour = b.Add(p, "QevGP", "ExtractContours", "contour");
    b.SetInt(p, contour, "ContourType", kRealGraphic);
    b.SetInt(p, contour, "ApproxMethod", kSimple);
    b.Link(p, blob, "output", contour, "InputBlob");
    IBlock* curvature = b.Add(p, "QevGP", "contourstolist", "curvature");
    b.Link(p, contour, "OuterContour", curvature, "input_contours");
    IBlock* parts = b.Add(p, "QevGP", "body_parts_from_curvature", "parts");
    b.SetInt(p, parts, "minimum_distance", kEveryChange);
    b.Link(p, curvature, "output_list", parts, "input");
    b.Link(p, contour, "OuterContour", parts, "input_contours");
    IBlock* minima = b.Add(p, "base", "format_generic_as_string", "minima");
    b.Link(p, parts, "output_min", minima, "input");
    IBlock* maxima = b.Add(p, "base", "format_generic_as_string", "maxima");
    b.Link(p, parts, "output_max", maxima, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildContourDemo); }
