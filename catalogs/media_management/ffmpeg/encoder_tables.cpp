#include "catalogs/media_management/ffmpeg/encoder_tables.h"

#include <algorithm>
#include <atomic>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Qev::ffmpeg {

namespace {

std::atomic<int> g_builds{0};

encoder_tables Build()
{
    encoder_tables tables;
    void* state = nullptr;
    while (const AVOutputFormat* format = av_muxer_iterate(&state))
        tables.formats.emplace_back(format->name);
    std::sort(tables.formats.begin(), tables.formats.end());
    std::int32_t videoCount = 0;
    std::int32_t audioCount = 0;
    state = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&state)) {
        if (!av_codec_is_encoder(codec))
            continue;
        EncoderInfo info;
        info.name = codec->name;
        info.longName = codec->long_name && *codec->long_name ? codec->long_name : codec->name;
        info.codecId = static_cast<std::int32_t>(codec->id);
        const std::string text = EncoderDisplayName(codec->name, codec->long_name);
        if (codec->type == AVMEDIA_TYPE_VIDEO) {
            info.index = videoCount++;
            tables.videoEncoders.push_back(text);
        } else if (codec->type == AVMEDIA_TYPE_AUDIO) {
            info.index = audioCount++;
            tables.audioEncoders.push_back(text);
        }
        tables.byText[text] = info;
    }
    std::sort(tables.videoEncoders.begin(), tables.videoEncoders.end());
    std::sort(tables.audioEncoders.begin(), tables.audioEncoders.end());
    ++g_builds;
    return tables;
}

}  // namespace

std::string EncoderDisplayName(const char* name, const char* longName)
{
    const std::string shortName = name ? name : "";
    return shortName + " - " + (longName && *longName ? std::string(longName) : shortName);
}

const encoder_tables& EncoderTables()
{
    static std::once_flag once;
    static encoder_tables tables;
    std::call_once(once, [] { tables = Build(); });
    return tables;
}

int EncoderTableBuilds() { return g_builds.load(); }

std::int32_t EncoderCodecId(const std::string& text)
{
    const auto& map = EncoderTables().byText;
    const auto found = map.find(text);
    return found == map.end() ? 0 : found->second.codecId;
}

bool FormatWritesOneFile(const std::string& name)
{
    const AVOutputFormat* format = av_guess_format(name.c_str(), nullptr, nullptr);
    return format && !(format->flags & AVFMT_NOFILE);
}

}  // namespace Qev::ffmpeg
