#include "catalogs/base_datatypes/media/time_series.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "kernel/datatypes/init_info_text.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev::series {

namespace {

constexpr std::uint32_t kShapeSize = 32;
constexpr std::uint32_t kValueHeader = 8;

}  // namespace

SERIALIZATION_BUFFER* ShapeToBlock(const Shape& shape)
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(kShapeSize);
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(shape.rate);
    writer.Put(shape.samples);
    writer.Put(shape.channels);
    writer.Put(shape.minimum);
    writer.Put(shape.maximum);
    return buffer;
}

bool ShapeFromBlock(const SERIALIZATION_BUFFER* buffer, Shape& shape)
{
    if (datatypes::PayloadSize(buffer) != kShapeSize)
        return false;
    datatypes::PayloadReader reader(buffer);
    Shape read;
    reader.Get(read.rate);
    reader.Get(read.samples);
    reader.Get(read.channels);
    reader.Get(read.minimum);
    reader.Get(read.maximum);
    shape = read;
    return true;
}

char* ShapeToText(const Shape& shape, bool withRange)
{
    init_info_text::Writer text;
    if (withRange) {
        text.Put("max_value", shape.maximum);
        text.Put("min_value", shape.minimum);
    }
    text.Put("num_channels", shape.channels);
    text.Put("num_samples", shape.samples);
    text.Put("sampling_rate", shape.rate);
    return text.Release();
}

bool ShapeFromText(const char* text, bool withRange, Shape& shape)
{
    const init_info_text::Reader read(text);
    Shape parsed = shape;
    if (!read.Get("sampling_rate", parsed.rate) || !read.Get("num_samples", parsed.samples) ||
        !read.Get("num_channels", parsed.channels))
        return false;
    if (withRange && (!read.Get("min_value", parsed.minimum) || !read.Get("max_value", parsed.maximum)))
        return false;
    shape = parsed;
    return true;
}

void SwapChannelSamples(ITimeSeries& self, std::int32_t channel, IStaticTimeSeries* other,
                        std::int32_t otherChannel, const char* incompatible)
{
    if (!other || other->GetNumSamples() != self.GetNumSamples() ||
        other->GetSamplingRate() != self.GetSamplingRate())
        throw CLogicExceptionImpl("%s", incompatible);
    double* mine = self.GetChannelData(channel);
    double* theirs = other->GetChannelData(otherChannel);
    if (mine != theirs)
        std::swap_ranges(mine, mine + self.GetNumSamples(), theirs);
}

// ---- Channels --------------------------------------------------------------------

namespace {

// Runs f; a failed allocation becomes the memory exception.
template <class F>
void Allocating(F&& f)
{
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl("Not enough memory for the samples.\n");
    } catch (const std::length_error&) {
        throw CMemoryExceptionImpl("Not enough memory for the samples.\n");
    }
}

}  // namespace

Channels::Channels(const Channels& other) : m_data(other.m_data), m_samples(other.m_samples) { KeepPointers(); }

void Channels::KeepPointers()
{
    m_pointers.clear();
    for (auto& channel : m_data)
        m_pointers.push_back(channel.data());
}

void Channels::Allocate(std::int32_t channels, std::int32_t samples)
{
    Allocating([&] {
        std::vector<ChannelSamples> data(static_cast<std::size_t>(channels),
                                         ChannelSamples(static_cast<std::size_t>(samples), 0.0));
        m_data.swap(data);
        KeepPointers();
    });
    m_samples = samples;
}

void Channels::Resize(std::int32_t samples, std::int32_t channels)
{
    Allocating([&] {
        std::vector<ChannelSamples> data(m_data);
        data.resize(static_cast<std::size_t>(channels));
        for (auto& channel : data)
            channel.resize(static_cast<std::size_t>(samples), 0.0);
        m_data.swap(data);
        KeepPointers();
    });
    m_samples = samples;
}

void Channels::Release()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_pointers.clear();
    m_samples = 0;
}

void Channels::SwapChannel(std::int32_t channel, Channels& other, std::int32_t otherChannel)
{
    m_data[static_cast<std::size_t>(channel)].swap(other.m_data[static_cast<std::size_t>(otherChannel)]);
    KeepPointers();
    other.KeepPointers();
}

void Channels::Swap(Channels& other) noexcept
{
    m_data.swap(other.m_data);
    m_pointers.swap(other.m_pointers);
    std::swap(m_samples, other.m_samples);
}

void Channels::CopyValues(const Channels& other)
{
    for (std::size_t c = 0; c < m_data.size(); ++c)
        std::copy(other.m_data[c].begin(), other.m_data[c].end(), m_data[c].begin());
}

SERIALIZATION_BUFFER* Channels::Serialize() const
{
    const std::uint64_t bytes =
        kValueHeader + std::uint64_t{sizeof(double)} * m_data.size() * static_cast<std::uint64_t>(m_samples);
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw CMemoryExceptionImpl("The series is too large for its stored form.\n");
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(bytes));
    if (!buffer)
        throw CMemoryExceptionImpl("Out of memory.\n");
    datatypes::PayloadWriter writer(buffer);
    writer.Put(Count());
    writer.Put(m_samples);
    for (const auto& channel : m_data)
        writer.PutBytes(channel.data(), channel.size() * sizeof(double));
    return buffer;
}

namespace {

// The shape in a block's header when the block holds exactly its samples.
bool BlockShape(const SERIALIZATION_BUFFER* buffer, std::int32_t& channels, std::int32_t& samples)
{
    datatypes::PayloadReader reader(buffer);
    if (!reader.Get(channels) || !reader.Get(samples) || channels < 1 || samples < 1)
        return false;
    const std::uint64_t bytes = std::uint64_t{sizeof(double)} * static_cast<std::uint64_t>(channels) *
                                static_cast<std::uint64_t>(samples);
    return reader.Left() == bytes;
}

}  // namespace

bool Channels::UnserializeSameShape(const SERIALIZATION_BUFFER* buffer)
{
    std::int32_t channels = 0, samples = 0;
    if (!BlockShape(buffer, channels, samples) || channels != Count() || samples != m_samples)
        return false;
    datatypes::PayloadReader reader(buffer);
    reader.Take(kValueHeader);
    for (auto& channel : m_data)
        reader.GetBytes(channel.data(), channel.size() * sizeof(double));
    return true;
}

bool Channels::UnserializeAnyShape(const SERIALIZATION_BUFFER* buffer)
{
    std::int32_t channels = 0, samples = 0;
    if (!BlockShape(buffer, channels, samples))
        return false;
    Channels read;
    read.Allocate(channels, samples);
    datatypes::PayloadReader reader(buffer);
    reader.Take(kValueHeader);
    for (auto& channel : read.m_data)
        reader.GetBytes(channel.data(), channel.size() * sizeof(double));
    Swap(read);
    return true;
}

}  // namespace Qev::series
