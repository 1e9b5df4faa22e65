#include "catalogs/varlo/wave/wave_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "common/media/riff_wave.h"

namespace Qev::varlo::wave {

std::string Header(std::uint16_t channels, double sampleRate)
{
    const auto rate = sampleRate > 0 && sampleRate < 4294967296.0 ? static_cast<std::uint32_t>(sampleRate) : 0u;
    return qev::wave::Preamble(0) +
           qev::wave::FormatChunk(qev::wave::MakeFormat(qev::wave::kFloat, channels, rate, 8 * kBytesPerSample));
}

std::string InfoList(const Tags& tags)
{
    // In the order of the ids.
    const std::pair<const char*, const std::string*> items[] = {
        {"ICMT", &tags.comment}, {"ICRD", &tags.datetime}, {"INAM", &tags.title}, {"ISMP", &tags.timecode}};
    std::string body = "INFO";
    for (const auto& [id, text] : items) {
        if (text->empty())
            continue;
        const std::size_t size = text->size() + 1;
        body += id + LittleEndian32(static_cast<std::uint32_t>(size)) + *text + '\0';
        if (size % 2 != 0)
            body += '\0';
    }
    if (body.size() == 4)
        return {};
    return "LIST" + LittleEndian32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string DataChunkHeader() { return qev::wave::ChunkHeader("data", 0); }

std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Ixml(const Tags& tags)
{
    const std::string text = "<BWFXML>\n<PROJECT>" + XmlEscaped(tags.title) + "</PROJECT>\n<SPEED>\n<NOTE>" +
                             XmlEscaped(tags.datetime) + "</NOTE>\n</SPEED>\n<NOTE>" + XmlEscaped(tags.comment) +
                             "</NOTE>\n<BEXT>\n<BWF_ORIGINATION_DATE>" + XmlEscaped(tags.timecode) +
                             "</BWF_ORIGINATION_DATE>\n</BEXT>\n</BWFXML> ";
    std::string chunk = "iXML" + LittleEndian32(static_cast<std::uint32_t>(text.size())) + text;
    if (text.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

void AppendFrames(std::string& bytes, const double* const* channels, std::uint16_t channelCount, std::size_t frames)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + frames * channelCount * kBytesPerSample);
    char* out = bytes.data() + start;
    for (std::size_t j = 0; j < frames; ++j)
        for (std::uint16_t c = 0; c < channelCount; ++c) {
            const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(channels[c][j]));
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(out, &bits, 4);
            } else {
                const std::string le = LittleEndian32(bits);
                std::memcpy(out, le.data(), 4);
            }
            out += 4;
        }
}

Sizes SizesOf(std::uint16_t channels, std::uint64_t frames, std::size_t listSize, std::size_t ixmlSize)
{
    const std::uint64_t data = frames * channels * kBytesPerSample;
    const std::uint64_t riff = data + 36 + listSize + ixmlSize;
    return {40 + listSize, static_cast<std::uint32_t>(data), static_cast<std::uint32_t>(riff)};
}

std::uint64_t FramesThatFit(std::uint16_t channels, std::uint64_t frames, std::size_t listSize, std::uint64_t wanted)
{
    const std::uint64_t frameBytes = std::uint64_t{channels} * kBytesPerSample;
    const std::uint64_t fixed = kHeaderSize + listSize + 8 + kIxmlRoom;
    if (frameBytes == 0)
        return wanted;
    const std::uint64_t data = frames * frameBytes;
    if (fixed + data >= kMostRiffBytes)
        return 0;
    return std::min(wanted, (kMostRiffBytes - fixed - data) / frameBytes);
}

}  // namespace Qev::varlo::wave
