#include "common/media/oni_recording.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "common/files/files.h"

namespace tqc {

namespace {

constexpr std::int64_t kFileHeaderSize = 24;
constexpr std::int64_t kHighestNodeAt = 20;  // in the file header
constexpr std::int64_t kRecordHeaderSize = 28;
constexpr std::uint32_t kMaxNodes = 1024;
// A record's header and fields are small; a larger one is no record.
constexpr std::uint32_t kMaxFieldsSize = 1u << 20;
constexpr std::int64_t kSeekEntrySize = 20;

enum RecordType : std::uint32_t {
    kIntProperty = 3,
    kRealProperty = 4,
    kStringProperty = 5,
    kGeneralProperty = 6,
    kNodeRemoved = 7,
    kNewData = 10,
    kEnd = 11,
    kNodeAdded = 13,
    kSeekTable = 14,
};

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int64_t I64(const unsigned char* p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return static_cast<std::int64_t>(value);
}

class Reader {
public:
    Reader(std::FILE* file, std::int64_t size) : m_file(file), m_size(size) {}
    std::int64_t Size() const { return m_size; }
    bool Read(std::int64_t offset, std::size_t length, std::vector<unsigned char>& bytes)
    {
        bytes.resize(length);
        if (offset < 0 || offset + static_cast<std::int64_t>(length) > m_size)
            return false;
        return ::fseeko(m_file, offset, SEEK_SET) == 0 && std::fread(bytes.data(), 1, length, m_file) == length;
    }

private:
    std::FILE* m_file;
    std::int64_t m_size;
};

struct Node {
    std::int64_t addedAt = -1;
    std::uint32_t frames = 0;
    std::int64_t seekTable = 0;
    std::uint32_t dataRecords = 0;
};

OniRecordingCheck Bad(std::int64_t offset, std::string reason)
{
    return {false, offset, std::move(reason)};
}

// A name field: its 32-bit length, then that many bytes ending with a zero;
// the position after it, or -1 when it does not fit before `end`.
std::int64_t NameEnd(const std::vector<unsigned char>& fields, std::int64_t at)
{
    if (at + 4 > static_cast<std::int64_t>(fields.size()))
        return -1;
    const std::uint32_t length = U32(&fields[static_cast<std::size_t>(at)]);
    const std::int64_t end = at + 4 + static_cast<std::int64_t>(length);
    if (length == 0 || end > static_cast<std::int64_t>(fields.size()) || fields[static_cast<std::size_t>(end - 1)] != 0)
        return -1;
    return end;
}

}  // namespace

OniRecordingCheck CheckOniRecording(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenRegularFileStream(path.c_str()), &std::fclose);
    if (!file)
        return Bad(0, "it cannot be read");
    struct stat status {};
    if (::fstat(::fileno(file.get()), &status) != 0)
        return Bad(0, "it cannot be read");
    Reader reader(file.get(), static_cast<std::int64_t>(status.st_size));
    std::vector<unsigned char> bytes;
    if (!reader.Read(0, kFileHeaderSize, bytes))
        return Bad(0, "the file header is cut short");
    if (std::memcmp(bytes.data(), "NI10", 4) != 0)
        return Bad(0, "no recording header");
    const std::uint32_t maxNode = U32(&bytes[static_cast<std::size_t>(kHighestNodeAt)]);
    if (maxNode > kMaxNodes)
        return Bad(kHighestNodeAt, "the header claims " + std::to_string(maxNode) + " nodes");

    std::map<std::uint32_t, Node> nodes;
    std::set<std::int64_t> dataRecords;
    struct SeekTable {
        std::int64_t position;
        std::uint32_t node;
        std::int64_t entries;  // position of the first entry
        std::int64_t size;
    };
    std::vector<SeekTable> seekTables;
    std::int64_t offset = kFileHeaderSize;
    while (offset < reader.Size()) {
        if (!reader.Read(offset, kRecordHeaderSize, bytes))
            return Bad(offset, "a record header runs past the end of the file");
        if (std::memcmp(bytes.data(), "NIR\0", 4) != 0)
            return Bad(offset, "no record header");
        const std::uint32_t type = U32(&bytes[4]);
        const std::uint32_t node = U32(&bytes[8]);
        const std::uint32_t fieldsSize = U32(&bytes[12]);
        const std::uint32_t payloadSize = U32(&bytes[16]);
        const std::int64_t undo = I64(&bytes[20]);
        if (fieldsSize < kRecordHeaderSize || fieldsSize > kMaxFieldsSize)
            return Bad(offset + 12, "a record size of " + std::to_string(fieldsSize) + " bytes");
        const std::int64_t next = offset + static_cast<std::int64_t>(fieldsSize) + payloadSize;
        if (next > reader.Size())
            return Bad(offset + 12, "the record runs past the end of the file (" + std::to_string(next) + " of " +
                                        std::to_string(reader.Size()) + " bytes)");
        if (undo < 0)
            return Bad(offset + 20, "a negative position (" + std::to_string(undo) + ")");
        if (undo >= offset)
            return Bad(offset + 20, "a position (" + std::to_string(undo) + ") that is not before its record");
        // What follows the end is not the recording's (the recorders leave zeros there).
        if (type == kEnd)
            break;
        if (node == 0 || node > maxNode)
            return Bad(offset + 8, "a node id (" + std::to_string(node) + ") the header does not have");
        std::vector<unsigned char> fields;
        if (!reader.Read(offset, fieldsSize, fields))
            return Bad(offset, "the record cannot be read");
        const std::int64_t size = fieldsSize;
        switch (type) {
        case kNodeAdded: {
            const std::int64_t end = NameEnd(fields, kRecordHeaderSize);
            if (end < 0 || end + 36 != size)
                return Bad(offset + kRecordHeaderSize, "a node name or fields that do not fit the record");
            Node& added = nodes[node];
            added.addedAt = offset;
            added.frames = U32(&fields[static_cast<std::size_t>(end + 8)]);
            added.seekTable = I64(&fields[static_cast<std::size_t>(end + 28)]);
            if (added.seekTable < 0)
                return Bad(offset + end + 28, "a negative position (" + std::to_string(added.seekTable) + ")");
            if (added.seekTable >= reader.Size())
                return Bad(offset + end + 28, "a seek table position (" + std::to_string(added.seekTable) +
                                                  ") past the end of the file");
            break;
        }
        case kIntProperty:
        case kRealProperty:
        case kStringProperty:
        case kGeneralProperty: {
            const std::int64_t end = NameEnd(fields, kRecordHeaderSize);
            if (end < 0 || end + 4 > size ||
                end + 4 + static_cast<std::int64_t>(U32(&fields[static_cast<std::size_t>(end)])) != size)
                return Bad(offset + kRecordHeaderSize, "a property name or value that does not fit the record");
            break;
        }
        case kNewData:
            if (size < kRecordHeaderSize + 12)
                return Bad(offset + 12, "a data record without its timestamp and frame id");
            dataRecords.insert(offset);
            ++nodes[node].dataRecords;
            break;
        case kSeekTable:
            if (payloadSize % kSeekEntrySize != 0)
                return Bad(offset + 16, "a seek table of " + std::to_string(payloadSize) + " bytes");
            seekTables.push_back({offset, node, offset + size, payloadSize});
            break;
        default:
            break;
        }
        offset = next;
    }
    for (const auto& [id, node] : nodes) {
        if (node.addedAt < 0)
            continue;
        if (node.frames > node.dataRecords)
            return Bad(node.addedAt, "node " + std::to_string(id) + " claims " + std::to_string(node.frames) +
                                         " frames, the file holds " + std::to_string(node.dataRecords));
    }
    for (const auto& [id, node] : nodes) {
        bool found = node.seekTable == 0;
        for (const SeekTable& table : seekTables)
            found = found || (table.position == node.seekTable && table.node == id);
        if (!found)
            return Bad(node.addedAt, "node " + std::to_string(id) + " names a seek table at " +
                                         std::to_string(node.seekTable) + " that is not there");
    }
    for (const SeekTable& table : seekTables) {
        std::vector<unsigned char> entries;
        if (!reader.Read(table.entries, static_cast<std::size_t>(table.size), entries))
            return Bad(table.position, "the seek table cannot be read");
        for (std::int64_t entry = 0; entry + kSeekEntrySize <= table.size; entry += kSeekEntrySize) {
            const std::int64_t target = I64(&entries[static_cast<std::size_t>(entry + 12)]);
            if (target < 0)
                return Bad(table.entries + entry + 12, "a negative position (" + std::to_string(target) + ")");
            if (target != 0 && !dataRecords.count(target))
                return Bad(table.entries + entry + 12,
                           "a seek table entry (" + std::to_string(target) + ") that names no data record");
        }
    }
    return {true, 0, ""};
}

std::string OniRecordingDamageText(const std::string& path, const OniRecordingCheck& check)
{
    if (check.sound)
        return "";
    return "the recording \"" + path + "\" is damaged at offset " + std::to_string(check.offset) + ": " + check.reason;
}

void OniRecordingCounts::Restart(const std::string& path)
{
    m_path = path;
    m_next = 0;
    m_size = -1;
    m_unchanged = false;
    m_nodes.clear();
}

bool OniRecordingCounts::CutToWhole()
{
    return m_next >= kFileHeaderSize && ::truncate(m_path.c_str(), static_cast<off_t>(m_next)) == 0;
}

bool OniRecordingCounts::EndAfterLastWhole()
{
    if (!CutToWhole())
        return false;
    // "NIR\0", the end's type, no node, a header of its own size, no payload
    // and no earlier record.
    unsigned char end[static_cast<std::size_t>(kRecordHeaderSize)] = {'N', 'I', 'R', 0};
    const auto put = [&end](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            end[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(4, kEnd);
    put(8, 0xFFFFFFFFu);
    put(12, static_cast<std::uint32_t>(kRecordHeaderSize));
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool written = ::pwrite(fd, end, sizeof end, static_cast<off_t>(m_next)) == static_cast<ssize_t>(sizeof end);
    return ::close(fd) == 0 && written;
}

std::string OniRecordingCounts::Refusal() const
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && m_size >= 0 &&
        static_cast<rlim_t>(m_size) + kMaxFieldsSize > limit.rlim_cur)
        return std::strerror(EFBIG);
    struct statvfs space {};
    if (::statvfs(m_path.c_str(), &space) == 0 && space.f_bavail == 0)
        return std::strerror(ENOSPC);
    return "the recording stopped growing at " + std::to_string(m_size) + " bytes";
}

std::uint32_t OniRecordingCounts::Frames(std::uint32_t node) const
{
    const auto found = m_nodes.find(node);
    return found == m_nodes.end() ? 0 : found->second.frames;
}

std::uint64_t OniRecordingCounts::AllFrames() const
{
    std::uint64_t frames = 0;
    for (const auto& [id, node] : m_nodes)
        frames += node.frames;
    return frames;
}

bool OniRecordingCounts::EveryNodeHasFrames() const
{
    return !m_nodes.empty() &&
           std::all_of(m_nodes.begin(), m_nodes.end(), [](const auto& node) { return node.second.frames > 0; });
}

bool OniRecordingCounts::Update()
{
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const std::int64_t size = status.st_size;
    m_unchanged = size == m_size;
    m_size = size;
    const auto read = [fd](std::int64_t offset, void* bytes, std::size_t length) {
        return ::pread(fd, bytes, length, static_cast<off_t>(offset)) == static_cast<ssize_t>(length);
    };
    if (m_next == 0) {
        unsigned char header[kFileHeaderSize];
        if (size < kFileHeaderSize)
            return true;  // nothing yet
        if (!read(0, header, sizeof header) || std::memcmp(header, "NI10", 4) != 0)
            return false;
        m_next = kFileHeaderSize;
    }
    // The whole records appended since the last call, up to what is no
    // record (a hole that a write past a cut left): the counts are those of
    // the records before it, and CutToWhole cuts there.
    bool sound = true;
    unsigned char record[kRecordHeaderSize];
    while (sound && m_next + kRecordHeaderSize <= size) {
        if (!read(m_next, record, sizeof record) || std::memcmp(record, "NIR\0", 4) != 0) {
            sound = false;
            break;
        }
        const std::uint32_t type = U32(record + 4);
        const std::uint32_t node = U32(record + 8);
        const std::uint32_t fieldsSize = U32(record + 12);
        const std::uint32_t payloadSize = U32(record + 16);
        if (fieldsSize < kRecordHeaderSize || fieldsSize > kMaxFieldsSize) {
            sound = false;
            break;
        }
        const std::int64_t next = m_next + fieldsSize + payloadSize;
        if (next > size)
            break;  // still being written
        if (type == kNodeAdded) {
            std::vector<unsigned char> fields(fieldsSize);
            const std::int64_t end =
                read(m_next, fields.data(), fields.size()) ? NameEnd(fields, kRecordHeaderSize) : -1;
            if (end < 0 || end + 36 != static_cast<std::int64_t>(fieldsSize)) {
                sound = false;
                break;
            }
            m_nodes[node] = Node{m_next + end + 8, 0, 0, 0, false};
        } else if (type == kNewData && fieldsSize >= kRecordHeaderSize + 12) {
            unsigned char stamp[8];
            if (!read(m_next + kRecordHeaderSize, stamp, sizeof stamp)) {
                sound = false;
                break;
            }
            const auto found = m_nodes.find(node);
            if (found != m_nodes.end()) {
                Node& n = found->second;
                const auto timestamp = static_cast<std::uint64_t>(I64(stamp));
                if (n.frames == 0)
                    n.first = timestamp;
                n.last = timestamp;
                ++n.frames;
                n.changed = true;
            }
        } else if (type == kEnd || type == kSeekTable) {
            // What a library writes at the end (it is not read further, and
            // is cut with what follows by CutToWhole).
            break;
        }
        m_next = next;
    }
    // Each count with its two timestamps, as the library puts them at the end.
    for (auto& [id, n] : m_nodes) {
        if (!n.changed || n.countsAt < 0)
            continue;
        // The seek table's position is none: the frames are read in order.
        unsigned char counts[28] = {};
        for (int i = 0; i < 4; ++i)
            counts[i] = static_cast<unsigned char>(n.frames >> (8 * i));
        for (int i = 0; i < 8; ++i) {
            counts[4 + i] = static_cast<unsigned char>(n.first >> (8 * i));
            counts[12 + i] = static_cast<unsigned char>(n.last >> (8 * i));
        }
        if (::pwrite(fd, counts, sizeof counts, static_cast<off_t>(n.countsAt)) != static_cast<ssize_t>(sizeof counts))
            return false;
        n.changed = false;
    }
    // The header's highest node id, which a library puts in once, as it
    // stands when the first frame of any node is written (OpenNI 2), or only
    // at its end, "unknown" until then (OpenNI 1): a node added after that
    // one (a second stream whose first frame came later) is above it, and
    // the recording does not open until the library's end corrects it.
    if (!m_nodes.empty()) {
        const std::uint32_t highest = m_nodes.rbegin()->first;
        unsigned char stored[4];
        if (!read(kHighestNodeAt, stored, sizeof stored))
            return false;
        if (U32(stored) < highest || U32(stored) > kMaxNodes) {
            unsigned char value[4];
            for (int i = 0; i < 4; ++i)
                value[i] = static_cast<unsigned char>(highest >> (8 * i));
            if (::pwrite(fd, value, sizeof value, static_cast<off_t>(kHighestNodeAt)) != static_cast<ssize_t>(sizeof value))
                return false;
        }
    }
    return sound;
}

}  // namespace tqc
