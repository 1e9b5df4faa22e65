// Builds the OpenCV example patch through the kernel library and saves it in
// the XML patch format: a white square made a grey picture, eroded by the
// OpenCV module's morphology block and written back as a matrix to a text
// file beside the patch.
//
//   square (20 x 20 double matrix: 1 on the middle 10 x 10, 0 around it)
//     -> picture (MatrixDisplay: grey, the matrix on the value channel, 20 x 20)
//     -> erode (ImageMorphologicOperatorOpenCV: Erode, 3 x 3 rectangle, once)
//     -> samples (ImageToMatrix)
//     -> file (WriteMatrixToFile - int: "opencv_demo.txt")
//
// The 3 x 3 erosion takes one pixel off each side of the square: the file
// holds 255 on rows and columns 6 to 13 (8 x 8) and 0 elsewhere.
// The kernel folder must have QevBaseDatatypes, QevBase and QevOpenCV
// registered.
// Usage: qev_make_opencv_demo <kernel library> <output file>
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr std::int32_t kSize = 20;
constexpr std::int32_t kSquareFirst = 5;
constexpr std::int32_t kSquareSide = 10;
constexpr std::int32_t kErode = 0;
constexpr std::int32_t kRectangle = 0;

bool InSquare(std::int32_t i) { return i >= kSquareFirst && i < kSquareFirst + kSquareSide; }

counted_ref<IPatch> BuildOpenCVDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* square = b.Add(p, "doublematrix_generator", "square");
    b.SetDoubleMatrix(p, square, "value", kSize, kSize,
                      [](std::int32_t r, std::int32_t c) { return InSquare(r) && InSquare(c) ? 1.0 : 0.0; });
    IBlock* picture = b.AddGreyPicture(p, "picture", square, "output", kSize, kSize);
    IBlock* erode = b.Add(p, "base", "opencv_image_morphologic", "erode");
    b.SetInt(p, erode, "operator_type", kErode);
    b.SetInt(p, erode, "structuring_element_shape", kRectangle);
    b.SetInt(p, erode, "num_iter", 1);
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* file = b.Add(p, "base", "intmatrix_to_file", "file");
    b.SetString(p, file, "filename", "opencv_demo.txt");

    b.Link(p, picture, "OutputImage", erode, "video_stream");
    b.Link(p, erode, "video_stream", samples, "input_image");
    b.Link(p, samples, "output_matrix", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildOpenCVDemo); }
