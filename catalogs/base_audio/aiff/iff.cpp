#include "catalogs/base_audio/aiff/iff.h"

#include <stdexcept>

namespace iff {

namespace {

// One byte; a read at the end of the file leaves the value unchanged.
void read_byte(std::istream& in, std::uint8_t& byte)
{
    const std::istream::int_type c = in.get();
    if (c != std::istream::traits_type::eof())
        byte = static_cast<std::uint8_t>(c);
}

std::string read_id(std::istream& in)
{
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t byte = 0;
        read_byte(in, byte);
        id.push_back(static_cast<char>(byte));
    }
    return id;
}

// Up to `count` characters, fewer when the file ends first.
std::string read_text(std::istream& in, std::uint64_t count)
{
    std::string text;
    for (std::uint64_t i = 0; i < count && in; ++i) {
        const std::istream::int_type c = in.get();
        if (c == std::istream::traits_type::eof())
            break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

void skip_byte(std::istream& in)
{
    std::uint8_t pad = 0;
    read_byte(in, pad);
}

}  // namespace

std::uint32_t read_big_endian(std::istream& in, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        std::uint8_t byte = 0;
        read_byte(in, byte);
        value = (value << 8) | byte;
    }
    return value;
}

void read_chunk_header(std::istream& in, chunk_type& chunk)
{
    chunk.id = read_id(in);
    const std::uint32_t size = read_big_endian(in, 4);
    if (size & 0x80000000u)
        throw std::logic_error("chunk size should be at least 0");
    chunk.size = static_cast<std::int32_t>(size);
}

std::pair<std::string, chunk_index> build_chunk_index(std::istream& in)
{
    form_type form;
    read_chunk_header(in, form);
    form.type = read_id(in);
    chunk_index index;
    std::uint64_t position = 12;
    while (in && !in.eof()) {
        chunk_type chunk;
        read_chunk_header(in, chunk);
        if (chunk.size == 0)
            break;
        std::uint64_t size = static_cast<std::uint32_t>(chunk.size);
        if (size % 2)
            ++size;
        index[chunk.id] = position + 8;
        position += size + 8;
        in.seekg(static_cast<std::streamoff>(position));
    }
    return {form.type, std::move(index)};
}

common_chunk_type read_common_chunk(std::istream& in)
{
    common_chunk_type chunk;
    chunk.num_channels = static_cast<std::int16_t>(read_big_endian(in, 2));
    chunk.num_sample_frames = read_big_endian(in, 4);
    chunk.sample_size = static_cast<std::int16_t>(read_big_endian(in, 2));
    for (std::uint8_t& byte : chunk.sample_rate)
        read_byte(in, byte);
    return chunk;
}

std::string read_pstring(std::istream& in)
{
    std::uint8_t count = 0;
    read_byte(in, count);
    std::string text = read_text(in, count);
    if (count % 2 == 0)
        skip_byte(in);
    return text;
}

marker_type read_marker(std::istream& in)
{
    marker_type marker;
    marker.id = static_cast<std::int16_t>(read_big_endian(in, 2));
    marker.position = read_big_endian(in, 4);
    marker.name = read_pstring(in);
    return marker;
}

marker_chunk_type read_marker_chunk(std::istream& in)
{
    marker_chunk_type chunk;
    chunk.num_markers = static_cast<std::uint16_t>(read_big_endian(in, 2));
    chunk.markers.reserve(chunk.num_markers);
    for (std::uint16_t i = 0; i < chunk.num_markers; ++i)
        chunk.markers.push_back(read_marker(in));
    return chunk;
}

sound_data_header_chunk_type read_sound_data_header(std::istream& in)
{
    sound_data_header_chunk_type chunk;
    chunk.offset = read_big_endian(in, 4);
    chunk.block_size = read_big_endian(in, 4);
    return chunk;
}

comment_type read_comment(std::istream& in)
{
    comment_type comment;
    comment.time_stamp = read_big_endian(in, 4);
    comment.marker_id = static_cast<std::int16_t>(read_big_endian(in, 2));
    comment.count = static_cast<std::uint16_t>(read_big_endian(in, 2));
    comment.text = read_text(in, comment.count);
    if (comment.count % 2)
        skip_byte(in);
    return comment;
}

comment_chunk_type read_comment_chunk(std::istream& in)
{
    comment_chunk_type chunk;
    chunk.num_comments = static_cast<std::uint16_t>(read_big_endian(in, 2));
    chunk.comments.reserve(chunk.num_comments);
    for (std::uint16_t i = 0; i < chunk.num_comments; ++i)
        chunk.comments.push_back(read_comment(in));
    return chunk;
}

void read_info_text(std::istream& in, info_chunk_type& chunk)
{
    chunk.text = read_text(in, static_cast<std::uint32_t>(chunk.size));
}

std::uint32_t extended_to_uint(const std::array<std::uint8_t, 10>& bytes)
{
    std::uint32_t mantissa = (std::uint32_t{bytes[2]} << 24) | (std::uint32_t{bytes[3]} << 16) |
                             (std::uint32_t{bytes[4]} << 8) | bytes[5];
    const auto shifts = static_cast<std::uint8_t>(30 - bytes[1]);
    std::uint32_t last = 0;
    for (unsigned i = 0; i < shifts; ++i) {
        last = mantissa & 1u;
        mantissa >>= 1;
    }
    return mantissa + last;
}

}  // namespace iff
