// Builds the blobs example patch through the kernel library and saves it in
// the XML patch format, with the 0/1 mask it reads beside it
// (blobs_demo.mask): the mask made a grey picture, its blobs extracted,
// and the histogram of the blob image written to a text file beside the patch.
//
//   mask (ReadMatrixFromFile - double: blobs_demo.mask, 10 x 12 of 0 and 1)
//     -> picture (MatrixDisplay: grey, the mask on the value channel, 12 x 10)
//     -> blobs (ExtractBlobs: distance 1, no threshold)
//     -> histogram (Histogram: counts, 1 x 256) of the blob image
//     -> file ("blobs_demo.txt")
//
// The mask holds four blobs one below the other: a 3 x 2 square (6 pixels), a
// line of 5, an L of 7 and a lone pixel. Extract Blobs lists the blob made
// last first and paints blob k of its list with grey level k, so bin k of the
// histogram holds the pixel count of the k-th blob from the bottom: 1, 7, 5
// and 6; bin 0 the 101 background pixels.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevBaseImaging registered.
// Usage: qev_make_blobs_demo <kernel library> <output file>
#include <filesystem>
#include <fstream>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kWidth = 12;
constexpr std::int32_t kHeight = 10;
constexpr const char* kMaskFile = "blobs_demo.mask";
constexpr const char* kMask[kHeight] = {
    ".###........", ".###........", "............", "..#####.....", "............",
    ".#..........", ".#..........", ".#####......", "............", "...........#",
};

bool WriteMask(const std::filesystem::path& folder)
{
    std::ofstream out(folder / kMaskFile, std::ios::binary);
    out << "// The blobs example's mask: four blobs of 6, 5, 7 and 1 pixels.\n";
    out << kHeight << "x" << kWidth << "\n";
    for (const char* row : kMask) {
        for (std::int32_t c = 0; c < kWidth; ++c)
            out << (c ? " " : "") << (row[c] == '#' ? 1 : 0);
        out << "\n";
    }
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildBlobsDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* mask = b.Add(p, "base", "doublematrix_from_file", "mask");
    b.SetString(p, mask, "filename", kMaskFile);
    IBlock* picture = b.AddGreyPicture(p, "picture", mask, "value", kWidth, kHeight);
    IBlock* blobs = b.Add(p, "base", "extract_blobs", "blobs");
    IBlock* histogram = b.Add(p, "base", "Histogram", "histogram");
    b.SetBool(p, histogram, "normalized", false);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "blobs_demo.txt");

    b.Link(p, picture, "OutputImage", blobs, "input_video_stream");
    b.Link(p, blobs, "OutputImgBlobs", histogram, "input_image");
    b.Link(p, histogram, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildBlobsDemo, &WriteMask, "the mask");
}
