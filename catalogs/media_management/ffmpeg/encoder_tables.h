#pragma once
// The lists the media writer block offers: every output container FFmpeg
// knows by its short name, and every video and audio encoder as
// "short - long" (the short name twice when FFmpeg gives no long name), each
// list sorted by bytes, and the encoder of each such text. Built once per
// process, under a lock, by the first caller.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Qev::ffmpeg {

struct EncoderInfo {
    std::int32_t index = 0;  // running number among the encoders of its media type
    std::string name;
    std::string longName;
    std::int32_t codecId = 0;
};

struct encoder_tables {
    std::vector<std::string> formats;
    std::vector<std::string> videoEncoders;
    std::vector<std::string> audioEncoders;
    std::map<std::string, EncoderInfo> byText;
};

// The display text of an encoder; a null or empty long name gives the short
// name on both sides.
std::string EncoderDisplayName(const char* name, const char* longName);

// The process's tables, built at the first call.
const encoder_tables& EncoderTables();
// How many times the tables were built in this process (1 after any call).
int EncoderTableBuilds();

// The codec id of an encoder text, 0 when the text names none.
std::int32_t EncoderCodecId(const std::string& text);

// Whether the container of that short name is written as the one file named
// (not as files of its own naming, nor without a file).
bool FormatWritesOneFile(const std::string& name);

}  // namespace Qev::ffmpeg
