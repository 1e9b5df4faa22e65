// Feeds arbitrary bytes to the AIFF chunk index and to the reader of every
// chunk it finds. Checks beside memory safety: the index ends, every entry
// lies past the form header, and no text is longer than the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "catalogs/base_audio/aiff/iff.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    in.unsetf(std::ios::skipws);
    iff::chunk_index index;
    try {
        index = iff::build_chunk_index(in).second;
    } catch (const std::logic_error&) {
        return 0;
    }
    const auto at = [&](std::uint64_t position) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(position));
    };
    for (const auto& [id, position] : index) {
        Check(id.size() == 4 && position >= 20);
        at(position);
        if (id == "COMM") {
            static_cast<void>(iff::extended_to_uint(iff::read_common_chunk(in).sample_rate));
        } else if (id == "MARK") {
            for (const iff::marker_type& marker : iff::read_marker_chunk(in).markers)
                Check(marker.name.size() <= 255);
        } else if (id == "COMT") {
            for (const iff::comment_type& comment : iff::read_comment_chunk(in).comments)
                Check(comment.text.size() <= comment.count && comment.text.size() <= size);
        } else if (id == "SSND") {
            static_cast<void>(iff::read_sound_data_header(in));
        } else {
            at(position - 4);
            iff::info_chunk_type chunk(id);
            chunk.size = static_cast<std::int32_t>(iff::read_big_endian(in, 4) & 0x7FFFFFFFu);
            iff::read_info_text(in, chunk);
            Check(chunk.text.size() <= size);
        }
    }
    return 0;
}
