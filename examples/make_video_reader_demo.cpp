// Builds the video reader example patch through the kernel library and saves
// it in the XML patch format, with the movie it reads beside it
// (video_reader_demo.mkv, made by the ffmpeg command: 64 x 48 grey frames,
// frame n of level 4n, 25 frames a second for 2 s, lossless): the movie
// played frame after frame and paused at its end, each frame, shrunk by the
// reader to 8 x 6 grey samples, turned into an integer matrix and written as
// a matrix text file beside the patch.
//
//   movie (VideoFileReader: video_reader_demo.mkv, 8 x 6, BW, nearest
//          neighbour, pause at the end of the file; 25 frames a second, the
//          movie's rate)
//     -> samples (ImageToMatrix)
//     -> levels (WriteMatrixToFile - int: "video_reader_demo.txt")
//
// The text file holds the frame shown last: "6x8" and 48 samples of one
// level, 4n for a frame n; once the movie has ended, 196 (frame 49).
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevSystem registered.
// Usage: qev_make_video_reader_demo <kernel library> <output file>
#include "examples/movie_reader.h"

namespace {

using namespace Qev;

constexpr std::int32_t kPauseAtTheEnd = 1;
constexpr const char* kMovie = "video_reader_demo.mkv";
constexpr const char* kSource = "color=c=black:s=64x48:r=25:d=2,format=gray,geq=lum='4*N'";

counted_ref<IPatch> BuildVideoReaderDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* movie = examples::AddMovieReader(b, p, "movie", kMovie, 8, 6, kPauseAtTheEnd);
    IBlock* samples = b.Add(p, "base", "image_to_matrix", "samples");
    IBlock* levels = b.Add(p, "base", "intmatrix_to_file", "levels");
    b.SetString(p, levels, "filename", "video_reader_demo.txt");

    b.Link(p, movie, "video_stream", samples, "input_image");
    b.Link(p, samples, "output_matrix", levels, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchWithMovie(argc, argv, &BuildVideoReaderDemo, kMovie, kSource);
}
