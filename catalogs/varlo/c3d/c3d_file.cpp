#include "catalogs/varlo/c3d/c3d_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/files/files.h"

namespace Qev::varlo {

static_assert(std::endian::native == std::endian::little, "C3D words are read as the host's little-endian ones");

namespace {

// Frames are read ahead in windows of at least this many bytes.
constexpr std::size_t kWindowBytes = 64 * 1024;

std::uint16_t Word(const std::uint8_t* at)
{
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

float Float(const std::uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

class FileSource final : public C3DSource {
public:
    explicit FileSource(std::FILE* file) : m_file(file)
    {
        struct stat status {};
        if (::fstat(::fileno(file), &status) == 0 && status.st_size > 0)
            m_size = static_cast<std::uint64_t>(status.st_size);
    }
    ~FileSource() override { std::fclose(m_file); }
    std::uint64_t Size() const override { return m_size; }
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(::fileno(m_file), static_cast<std::uint8_t*>(into) + done, size - done,
                                        static_cast<off_t>(offset + done));
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    std::FILE* m_file;
    std::uint64_t m_size = 0;
};

class MemorySource final : public C3DSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override
    {
        if (offset >= m_bytes.size())
            return 0;
        const std::size_t count = std::min<std::uint64_t>(size, m_bytes.size() - offset);
        std::memcpy(into, m_bytes.data() + offset, count);
        return count;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads the fields of the records one after the other, each only when the
// bytes left hold it.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::size_t Left() const { return m_bytes.size() - m_at; }
    bool Byte(std::uint8_t& value)
    {
        if (Left() < 1)
            return false;
        value = m_bytes[m_at++];
        return true;
    }
    bool Signed(std::int8_t& value)
    {
        std::uint8_t byte;
        if (!Byte(byte))
            return false;
        value = static_cast<std::int8_t>(byte);
        return true;
    }
    bool Word(std::uint16_t& value)
    {
        if (Left() < 2)
            return false;
        value = varlo::Word(&m_bytes[m_at]);
        m_at += 2;
        return true;
    }
    bool Text(std::size_t length, std::string& text)
    {
        if (Left() < length)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), length);
        m_at += length;
        return true;
    }
    // A length byte and that many characters.
    bool Described(std::string& text)
    {
        std::uint8_t length;
        return Byte(length) && Text(length, text);
    }
    const std::uint8_t* Take(std::size_t length)
    {
        if (Left() < length)
            return nullptr;
        const std::uint8_t* at = m_bytes.data() + m_at;
        m_at += length;
        return at;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// The parameter's data in the form of its type.
void StoreData(C3DParameter& parameter, const std::uint8_t* data, std::size_t count)
{
    const std::size_t first = parameter.dimensions.empty() ? 1 : parameter.dimensions[0];
    if (first == 0 || count == 0)
        return;
    const std::size_t runs = count / first;
    switch (parameter.type) {
    case -1:
        for (std::size_t r = 0; r < runs; ++r)
            parameter.strings.emplace_back(reinterpret_cast<const char*>(data + r * first), first);
        break;
    case 1:
    case 2:
    case 4:
        for (std::size_t r = 0; r < runs; ++r) {
            std::vector<double>& row = parameter.rows.emplace_back(first);
            for (std::size_t c = 0; c < first; ++c) {
                const std::uint8_t* at = data + (r * first + c) * static_cast<std::size_t>(parameter.type);
                if (parameter.type == 1)
                    row[c] = *at;
                else if (parameter.type == 2)
                    row[c] = static_cast<std::int16_t>(Word(at));
                else
                    row[c] = Float(at);
            }
        }
        break;
    default: break;
    }
}

}  // namespace

std::int64_t C3DHeader::FrameCount() const
{
    const std::int64_t count = std::int64_t{lastFrame} - firstFrame + 1;
    return count > 0 ? count : 0;
}

C3DHeader ReadC3DHeader(const std::uint8_t* bytes)
{
    C3DHeader header;
    header.parameterBlock = bytes[0];
    header.key = bytes[1];
    header.points = Word(bytes + 2);
    header.analogs = Word(bytes + 4);
    header.firstFrame = Word(bytes + 6);
    header.lastFrame = Word(bytes + 8);
    header.scale = Float(bytes + 12);
    header.dataBlock = Word(bytes + 16);
    header.frameRate = Float(bytes + 20);
    return header;
}

const C3DParameter* C3DParameters::Find(const std::string& group, const std::string& name) const
{
    const C3DGroup* found = nullptr;
    if (group == "POINT") {
        const auto point = groups.find(pointGroup);
        found = point == groups.end() ? nullptr : &point->second;
    } else {
        for (const auto& [number, entry] : groups)
            if (entry.name == group) {
                found = &entry;
                break;
            }
    }
    if (!found)
        return nullptr;
    const auto parameter = found->parameters.find(name);
    return parameter == found->parameters.end() ? nullptr : &parameter->second;
}

C3DParameters ParseC3DParameters(std::span<const std::uint8_t> records)
{
    C3DParameters store;
    RecordReader in(records);
    for (;;) {
        std::int8_t nameLength, id;
        if (!in.Signed(nameLength) || !in.Signed(id) || id == 0)
            break;
        const std::size_t length = static_cast<std::size_t>(std::abs(int{nameLength}));
        std::string name;
        std::uint16_t offset;
        if (!in.Text(length, name) || !in.Word(offset))
            break;
        if (id < 0) {
            C3DGroup group;
            group.name = std::move(name);
            group.locked = nameLength < 0;
            if (!in.Described(group.description))
                break;
            const int number = -int{id};
            const bool point = group.name == "POINT";
            if (store.groups.try_emplace(number, std::move(group)).second && point && store.pointGroup == 0)
                store.pointGroup = number;
        } else {
            C3DParameter parameter;
            parameter.name = std::move(name);
            parameter.locked = nameLength < 0;
            std::uint8_t dimensionCount;
            if (!in.Signed(parameter.type) || !in.Byte(dimensionCount))
                break;
            const std::uint8_t* dimensions = in.Take(dimensionCount);
            if (!dimensions)
                break;
            parameter.dimensions.assign(dimensions, dimensions + dimensionCount);
            // The element count, given up once it asks for more than is left.
            const std::size_t size = static_cast<std::size_t>(std::abs(int{parameter.type}));
            std::size_t count = 1;
            bool fits = true;
            for (const std::uint8_t dimension : parameter.dimensions) {
                count *= dimension;
                if (size != 0 && count > in.Left() / size) {
                    fits = false;
                    break;
                }
            }
            const std::uint8_t* data = fits ? in.Take(count * size) : nullptr;
            if (!data || !in.Described(parameter.description))
                break;
            StoreData(parameter, data, size == 0 ? 0 : count);
            const auto group = store.groups.find(id);
            if (group != store.groups.end())
                group->second.parameters.try_emplace(parameter.name, std::move(parameter));
        }
        if (offset == 0)
            break;
    }
    return store;
}

std::optional<TIME> C3DFrameTimeKey(float rate, std::int64_t k)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return std::nullopt;
    const float period = 1.0f / rate;
    const float seconds = period * static_cast<float>(k);
    const float ticks = seconds * 10'000'000.0f;
    if (!std::isfinite(ticks) || ticks >= 9.2e18f)
        return std::nullopt;
    return static_cast<TIME>(ticks);
}

std::unique_ptr<C3DSource> MemoryC3DSource(std::vector<std::uint8_t> bytes)
{
    return std::make_unique<MemorySource>(std::move(bytes));
}

C3DFile::~C3DFile() = default;

C3DOpenResult C3DFile::Open(const std::string& path)
{
    Close();
    std::FILE* file = tqc::OpenRegularFileStream(path.c_str());
    if (!file)
        return C3DOpenResult::kCannotOpen;
    return Open(std::make_unique<FileSource>(file));
}

C3DOpenResult C3DFile::Open(std::unique_ptr<C3DSource> source)
{
    Close();
    m_source = std::move(source);
    const C3DOpenResult result = Load();
    if (result != C3DOpenResult::kOpened)
        Close();
    return result;
}

void C3DFile::Close()
{
    m_source.reset();
    m_window.clear();
    m_window.shrink_to_fit();
    m_windowFill = 0;
}

C3DOpenResult C3DFile::Load()
{
    m_header = {};
    m_parameters = {};
    m_labels.clear();
    m_frames = 0;
    const std::uint64_t size = m_source->Size();
    std::uint8_t header[kC3DBlockSize];
    if (m_source->ReadAt(0, header, sizeof header) != sizeof header)
        return C3DOpenResult::kNotC3D;
    m_header = ReadC3DHeader(header);
    if (m_header.key != kC3DKey || m_header.parameterBlock == 0 || m_header.dataBlock == 0)
        return C3DOpenResult::kNotC3D;

    // The parameter section: its block count (byte 2 of its header) bounds
    // it, or the file's end when the count is 0.
    const std::uint64_t sectionStart = std::uint64_t{m_header.parameterBlock - 1u} * kC3DBlockSize;
    std::uint8_t sectionHeader[4];
    if (sectionStart < size && m_source->ReadAt(sectionStart, sectionHeader, sizeof sectionHeader) == 4) {
        const std::uint64_t blocks = sectionHeader[2];
        std::uint64_t end = blocks != 0 ? sectionStart + blocks * kC3DBlockSize : size;
        end = std::min(end, size);
        if (end > sectionStart + 4) {
            std::vector<std::uint8_t> records(end - sectionStart - 4);
            records.resize(m_source->ReadAt(sectionStart + 4, records.data(), records.size()));
            m_parameters = ParseC3DParameters(records);
        }
    }

    const C3DParameter* scale = m_parameters.Find("POINT", "SCALE");
    m_floatForm = scale && !scale->rows.empty() && !scale->rows[0].empty() && scale->rows[0][0] < 0.0;
    const C3DParameter* labels = m_parameters.Find("POINT", "LABELS");
    for (std::size_t i = 0; i < m_header.points; ++i) {
        std::string label;
        if (labels && labels->type == -1 && i < labels->strings.size()) {
            label = labels->strings[i];
            label.erase(std::remove(label.begin(), label.end(), ' '), label.end());
        }
        m_labels.push_back(std::move(label));
    }

    const std::size_t points = m_header.points, analogs = m_header.analogs;
    m_frameSize = m_floatForm ? 16 * points + 4 * analogs : 8 * points + 2 * analogs;
    m_dataStart = std::uint64_t{m_header.dataBlock - 1u} * kC3DBlockSize;
    m_frames = m_header.FrameCount();
    if (m_frameSize != 0)
        m_frames = m_dataStart >= size
                       ? 0
                       : std::min<std::int64_t>(m_frames, static_cast<std::int64_t>((size - m_dataStart) / m_frameSize));
    return C3DOpenResult::kOpened;
}

const std::uint8_t* C3DFile::FrameBytes(std::uint64_t offset)
{
    if (offset >= m_windowStart && offset + m_frameSize <= m_windowStart + m_windowFill)
        return m_window.data() + (offset - m_windowStart);
    m_window.resize(std::max(kWindowBytes, m_frameSize));
    m_windowStart = offset;
    m_windowFill = m_source->ReadAt(offset, m_window.data(), m_window.size());
    return m_windowFill >= m_frameSize ? m_window.data() : nullptr;
}

bool C3DFile::ReadFrame(std::int64_t k, double* xyz)
{
    if (!m_source || k < 0 || k >= m_frames)
        return false;
    const std::size_t points = m_header.points;
    if (points == 0)
        return true;
    const std::uint8_t* frame = FrameBytes(FrameOffset(k));
    if (!frame)
        return false;
    if (m_floatForm) {
        for (std::size_t i = 0; i < points; ++i) {
            float p[3];
            std::memcpy(p, frame + 16 * i, sizeof p);
            xyz[3 * i] = p[0];
            xyz[3 * i + 1] = p[1];
            xyz[3 * i + 2] = p[2];
        }
    } else {
        for (std::size_t i = 0; i < points; ++i) {
            std::int16_t p[3];
            std::memcpy(p, frame + 8 * i, sizeof p);
            xyz[3 * i] = p[0];
            xyz[3 * i + 1] = p[1];
            xyz[3 * i + 2] = p[2];
        }
    }
    return true;
}

}  // namespace Qev::varlo
