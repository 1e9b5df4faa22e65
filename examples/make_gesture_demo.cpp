// Builds the gesture example patch through the kernel library and saves it in
// the XML patch format, with the movie it reads beside it (gesture_demo.mkv,
// made by the ffmpeg command: a white dot of radius 2.5 on black 64 x 48 grey
// frames, centred at (8 + 2n, 24) in frame n, 25 frames a second for 0.8 s,
// lossless): the dot's path followed by the trajectory blocks of the gesture
// catalog, how far and how straight it went written to a text file beside
// the patch.
//
//   movie (VideoFileReader: gesture_demo.mkv, 64 x 48, BW, nearest
//          neighbour, stopped at the end of the file without a frame)
//     -> centre (Image Barycentre: floating-point geometry, the point as a
//        fraction of the frame's width and height)
//     -> path (TrajectoryFromPoints: Geometric Double 2D, 25 Hz, a sliding
//        window of 10 points given every 5 points)
//   path -> latest, oldest (GetPoint) -> apart (ComputeDistance-2D: latest
//        minus oldest)
//   path -> length, directness (GetTrajectoryFeatures)
//   apart.X Distance, apart.Y Distance, length, directness
//     -> row (Matrix Composer: 1 x 4, By row) -> file ("gesture_demo.txt")
//
// Ten points span nine frames of 2 pixels: the row [18/64 0 18/64 1], the
// dot's way along x, none along y, a length of the same and a straight
// path.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevBaseImaging, QevSystem and QevGestureProcessing registered.
// Usage: qev_make_gesture_demo <kernel library> <output file>
#include "examples/movie_reader.h"

namespace {

using namespace Qev;

constexpr std::int32_t kStopAtTheEnd = 0;
constexpr std::int32_t kFloatingPointGeometry = 0;
constexpr std::int32_t kDoubleGeometric2D = 1;
constexpr double kFrameRate = 25.0;
constexpr std::int32_t kWindow = 10;
constexpr std::int32_t kStep = 5;
constexpr std::int32_t kLatest = 0;
constexpr std::int32_t kOldest = 1;
constexpr std::int32_t kLength = 0;
constexpr std::int32_t kDirectness = 1;
constexpr std::int32_t kByRow = 0;
constexpr const char* kMovie = "gesture_demo.mkv";
constexpr const char* kSource =
    "color=c=black:s=64x48:r=25:d=0.8,format=gray,geq=lum='255*lt(hypot(X-8-2*N,Y-24),2.5)'";

counted_ref<IPatch> BuildGestureDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    // Stopped at the end, without a frame: the path ends with the movie.
    IBlock* movie = examples::AddMovieReader(b, p, "movie", kMovie, 64, 48, kStopAtTheEnd);
    b.SetBool(p, movie, "genearte_frame_on_stop_and_pause", false);
    IBlock* centre = b.Add(p, "base", "image_baricenter", "centre");
    b.SetInt(p, centre, "geometry-type", kFloatingPointGeometry);

    IBlock* path = b.Add(p, "QevGP", "TrajectoryFromPoints", "path");
    b.SetInt(p, path, "TrajectoryType", kDoubleGeometric2D);
    b.SetDouble(p, path, "SamplingRate", kFrameRate);
    b.SetBool(p, path, "IsSizeFixed", true);
    b.SetInt(p, path, "MaxSize", kWindow);
    b.SetInt(p, path, "Step", kStep);
    IBlock* latest = b.Add(p, "QevGP", "GetPoint", "latest");
    b.SetInt(p, latest, "GetPointMode", kLatest);
    IBlock* oldest = b.Add(p, "QevGP", "GetPoint", "oldest");
    b.SetInt(p, oldest, "GetPointMode", kOldest);
    IBlock* apart = b.Add(p, "base", "Distance", "apart");
    IBlock* length = b.Add(p, "QevGP", "GetTrajectoryFeatures", "length");
    b.SetInt(p, length, "FeatureToExtract", kLength);
    IBlock* directness = b.Add(p, "QevGP", "GetTrajectoryFeatures", "directness");
    b.SetInt(p, directness, "FeatureToExtract", kDirectness);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 4);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "gesture_demo.txt");

    b.Link(p, movie, "video_stream", centre, "Input_0");
    b.Link(p, centre, "baricenter_dbl", path, "InputPoint");
    b.Link(p, path, "OutputTrajectory", latest, "InputTrajectory");
    b.Link(p, path, "OutputTrajectory", oldest, "InputTrajectory");
    b.Link(p, path, "OutputTrajectory", length, "InputTrajectory");
    b.Link(p, path, "OutputTrajectory", directness, "InputTrajectory");
    b.Link(p, latest, "OutputPoint", apart, "Input X");
    b.Link(p, oldest, "OutputPoint", apart, "Input Y");
    b.Link(p, apart, "X Distance", row, "input_00");
    b.Link(p, apart, "Y Distance", row, "input_01");
    b.Link(p, length, "OutputFeature", row, "input_02");
    b.Link(p, directness, "OutputFeature", row, "input_03");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchWithMovie(argc, argv, &BuildGestureDemo, kMovie, kSource);
}
