// Builds the blob shape example patch through the kernel library and saves it
// in the XML patch format, with the 0/1 mask it reads beside it
// (blob_shape_demo.mask): the mask made a grey picture, its bright pixels
// taken as one blob, and the blob's left-right symmetry index written to a
// text file beside the patch.
//
//   mask (ReadMatrixFromFile - double: blob_shape_demo.mask, 10 x 12 of 0 and 1)
//     -> picture (MatrixDisplay: grey, the mask on the value channel, 12 x 10)
//     -> blob (ImgToSingleBlob: threshold 0.5)
//     -> symmetry (SymmetryBlob2D)
//     -> row (Matrix Composer: 1 x 1) -> file ("blob_shape_demo.txt")
//
// The blob, a figure with one arm raised, is 10 x 7 pixels at (1, 1): its 24
// pixels have the mean column 111 / 24 within the mask, so the mirror line is
// column 4, four pairs a row are compared against the longer side of 5, and
// 15 of the 35 pair places are equal: the index is 3/7.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevBaseImaging and QevGestureProcessing registered.
// Usage: qev_make_blob_shape_demo <kernel library> <output file>
#include <filesystem>
#include <fstream>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 12;
constexpr std::int32_t kHeight = 10;
constexpr std::int32_t kAllItems = 2;
constexpr const char* kMaskFile = "blob_shape_demo.mask";
constexpr const char* kMask[kHeight] = {
    "............", ".#....##....", ".#....##....", ".##########.", "......##....",
    "......##....", ".....#..#...", "....#....#..", "............", "............",
};

bool WriteMask(const std::filesystem::path& folder)
{
    std::ofstream out(folder / kMaskFile, std::ios::binary);
    out << "// The blob shape example's mask: a figure of 24 pixels with one arm raised.\n";
    out << kHeight << "x" << kWidth << "\n";
    for (const char* row : kMask) {
        for (std::int32_t c = 0; c < kWidth; ++c)
            out << (c ? " " : "") << (row[c] == '#' ? 1 : 0);
        out << "\n";
    }
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildBlobShapeDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* mask = b.Add(p, "base", "doublematrix_from_file", "mask");
    b.SetString(p, mask, "filename", kMaskFile);
    IBlock* picture = b.AddGreyPicture(p, "picture", mask, "value", kWidth, kHeight);
    IBlock* blob = b.Add(p, "base", "extract_single_blob", "blob");
    IBlock* symmetry = b.Add(p, "QevGP", "symmetryindex", "symmetry");
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "blob_shape_demo.txt");

    b.Link(p, picture, "OutputImage", blob, "input");
    b.Link(p, blob, "output", symmetry, "symmetryindex_blobinput");
    b.Link(p, symmetry, "symmetryindex_indexoutput", row, "input_00");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildBlobShapeDemo, &WriteMask, "the mask");
}
