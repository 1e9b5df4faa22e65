#pragma once
// The chunk reader of AIFF files (an EA IFF 85 "FORM" container): an index of
// the chunks by their four-character ids and readers of the chunks that the
// audio file blocks use. Every number in the file is big-endian; a chunk is an
// 8-byte header (id, size) and size bytes of data, with a pad byte after odd
// sizes. The readers take the stream at the chunk's data and read it byte by
// byte; a read past the end of the file yields zero bytes (numbers read as 0,
// texts keep what was read) and leaves the stream at its end. No sample data
// is read here, and nothing decides whether a file is acceptable.
#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace iff {

// A chunk header: the id and the size of its data (without header and pad).
struct chunk_type {
    explicit chunk_type(std::string chunkID = {}) : id(std::move(chunkID)) {}
    std::string id;
    std::int32_t size = 0;
};

struct form_type : chunk_type {
    form_type() : chunk_type("FORM") {}
    std::string type;  // "AIFF" for plain AIFF files
};

struct common_chunk_type : chunk_type {
    common_chunk_type() : chunk_type("COMM") {}
    std::int16_t num_channels = 0;
    std::uint32_t num_sample_frames = 0;
    std::int16_t sample_size = 0;
    std::array<std::uint8_t, 10> sample_rate{};  // 80-bit extended, raw
};

struct marker_type {
    std::int16_t id = 0;
    std::uint32_t position = 0;  // a sample-frame index
    std::string name;
};

struct marker_chunk_type : chunk_type {
    marker_chunk_type() : chunk_type("MARK") {}
    std::uint16_t num_markers = 0;
    std::vector<marker_type> markers;  // in file order
};

struct sound_data_header_chunk_type : chunk_type {
    sound_data_header_chunk_type() : chunk_type("SSND") {}
    std::uint32_t offset = 0;
    std::uint32_t block_size = 0;
};

struct comment_type {
    std::uint32_t time_stamp = 0;
    std::int16_t marker_id = 0;
    std::uint16_t count = 0;
    std::string text;
};

struct comment_chunk_type : chunk_type {
    comment_chunk_type() : chunk_type("COMT") {}
    std::uint16_t num_comments = 0;
    std::vector<comment_type> comments;  // in file order
};

// "NAME", "AUTH", "(c) " or "ANNO".
struct info_chunk_type : chunk_type {
    using chunk_type::chunk_type;
    std::string text;
};

// Chunk id to the file position of the chunk's data (its header + 8); the
// later of two chunks of one id wins.
using chunk_index = std::map<std::string, std::uint64_t>;

// Reads a header; "chunk size should be at least 0" (std::logic_error) for a
// size with its top bit set.
void read_chunk_header(std::istream& in, chunk_type& chunk);

// Reads the form header and type and indexes the chunks after them, up to the
// end of the stream or the first chunk of size 0.
std::pair<std::string, chunk_index> build_chunk_index(std::istream& in);

common_chunk_type read_common_chunk(std::istream& in);
marker_chunk_type read_marker_chunk(std::istream& in);
marker_type read_marker(std::istream& in);
// A count byte, the characters, and a pad byte when the count is even.
std::string read_pstring(std::istream& in);
sound_data_header_chunk_type read_sound_data_header(std::istream& in);
comment_chunk_type read_comment_chunk(std::istream& in);
// Time stamp, marker id, count, the text and a pad byte when the count is odd.
comment_type read_comment(std::istream& in);
// chunk.size characters of text (fewer at the end of the file); the caller
// has set the size.
void read_info_text(std::istream& in, info_chunk_type& chunk);

// The sample rate of the 80-bit extended bytes, rounded half up, exact for
// every rate from 1 to 4294967295; 0 for ten zero bytes.
std::uint32_t extended_to_uint(const std::array<std::uint8_t, 10>& bytes);

// A big-endian number of `count` bytes (at most 4) from the stream.
std::uint32_t read_big_endian(std::istream& in, int count);

}  // namespace iff
