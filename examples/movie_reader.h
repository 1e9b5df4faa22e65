#pragma once
// What the examples that read a movie share: the movie written beside the
// patch by the ffmpeg command (QEV_FFMPEG_COMMAND, defined for their
// writers) from a lavfi source, the same bytes at every run, and the system
// catalog's video file reader that plays it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/files/programs.h"
#include "examples/patch_builder.h"
#include "qev/ISize2D.h"

namespace Qev::examples {

// The movie of the lavfi source (for instance
// "color=c=black:s=64x48:r=25:d=2,format=gray,geq=lum='4*N'"), lossless, with
// no muxer or encoder stamps.
inline bool WriteMovie(const std::filesystem::path& file, const std::string& source)
{
    return tqc::RunProgram({QEV_FFMPEG_COMMAND, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                            "-i", source, "-c:v", "ffv1", "-fflags", "+bitexact", "-flags:v", "+bitexact",
                            "-map_metadata", "-1", file.string()}) == 0;
}

// A VideoFileReader of the movie, its frames width x height grey samples
// (nearest neighbour), doing `eof` at the end of the file.
inline IBlock* AddMovieReader(PatchBuilder& b, IPatch& p, const char* label, const char* movie, std::int32_t width,
                              std::int32_t height, std::int32_t eof)
{
    constexpr std::int32_t kBw = 0;
    constexpr std::int32_t kNearest = 0;
    IBlock* reader = b.Add(p, "system", "video-file-reader_ver_2", label);
    b.SetString(p, reader, "filename", movie);
    counted_ref<IDatatype> size(b.Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, height);
    if (!p.SetBlockParameterValue(reader, "size", size.get()))
        throw std::runtime_error("Parameter refused: size");
    b.SetInt(p, reader, "color_model", kBw);
    b.SetInt(p, reader, "interpolation", kNearest);
    b.SetInt(p, reader, "eof", eof);
    return reader;
}

// WritePatch, then the movie `name` of the source beside the patch.
inline int WritePatchWithMovie(int argc, char** argv, counted_ref<IPatch> (*build)(PatchBuilder&), const char* name,
                               const std::string& source)
{
    const int written = WritePatch(argc, argv, build);
    if (written != 0)
        return written;
    if (!WriteMovie(std::filesystem::absolute(argv[2]).parent_path() / name, source)) {
        std::fprintf(stderr, "ffmpeg did not write the movie\n");
        return 1;
    }
    return 0;
}

}  // namespace Qev::examples
