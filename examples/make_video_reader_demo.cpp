// Builds the video reader example patch through the kernel library and saves
// it in the XML patch format, with the movie it reads beside it
// (video_reader_demo.mkv, made by the ffmpeg command: 64 x 48 grey frames,
// frame n of level 40 + 4n, 25 frames a second for 2 s, lossless): each frame,
// halved by the reader to its 32 x 24 output, written by the write image
// block as a PNG file beside the patch.
//
//   movie (VideoFileReader: video_reader_demo.mkv, 32 x 24, BGR, nearest
//          neighbour; 25 frames a second, the movie's rate)
//     -> png (WriteImage: "video_reader_demo.png", format from the extension)
//
// The PNG holds the last frame shown: 32 x 24 pixels of one grey, 40 + 4n
// for a frame n.
// The kernel folder must have QevBaseDatatypes, QevBaseImaging and QevSystem
// registered.
// Usage: qev_make_video_reader_demo <kernel library> <output file>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace {

using namespace Qev;

constexpr std::int32_t kBgr = 2;
constexpr std::int32_t kNearest = 0;
constexpr std::int32_t kAutomatic = 36;
constexpr const char* kMovie = "video_reader_demo.mkv";

// The same bytes at every run: no muxer or encoder stamps.
bool WriteMovie(const std::filesystem::path& folder)
{
    const std::string command = std::string(QEV_FFMPEG_COMMAND) +
                                " -hide_banner -nostdin -loglevel error -y -f lavfi -i "
                                "\"color=c=black:s=64x48:r=25:d=2,format=gray,geq=lum='40+4*N'\" -c:v ffv1 "
                                "-fflags +bitexact -flags:v +bitexact -map_metadata -1 " +
                                (folder / kMovie).string();
    return std::system(command.c_str()) == 0;
}

counted_ref<IPatch> BuildVideoReaderDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* movie = b.Add(p, "system", "video-file-reader_ver_2", "movie");
    b.SetString(p, movie, "filename", kMovie);
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(32, 24);
    if (!p.SetBlockParameterValue(movie, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, movie, "color_model", kBgr);
    b.SetInt(p, movie, "interpolation", kNearest);
    IBlock* png = b.Add(p, "base", "write_image", "png");
    b.SetString(p, png, "path", "video_reader_demo.png");
    b.SetInt(p, png, "image_file_type", kAutomatic);

    b.Link(p, movie, "video_stream", png, "input");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    const int written = Qev::examples::WritePatch(argc, argv, &BuildVideoReaderDemo);
    if (written != 0)
        return written;
    if (!WriteMovie(std::filesystem::absolute(argv[2]).parent_path())) {
        std::fprintf(stderr, "ffmpeg did not write the movie\n");
        return 1;
    }
    return 0;
}
