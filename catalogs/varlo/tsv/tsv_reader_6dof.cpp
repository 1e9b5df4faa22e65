#include "catalogs/varlo/tsv/tsv_reader_6dof.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "catalogs/varlo/tsv/tsv_format.h"
#include "common/files/files.h"
#include "sdk/block_files.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kCannotOpen = "Can't open this file!\n";
constexpr const char* kMissingBodies = "Missing number of bodies in the header or missing header.\n";
constexpr const char* kMissingFrequency = "Missing frequency in the header or missing header.\n";
constexpr const char* kMissingNames = "Missing marker names.\n";
// Degrees into radians as the files' angles have always been turned.
constexpr double kHalfTurn = 3.14;

bool Space(int c) { return std::isspace(c) != 0; }

// The white-space separated token at the index of a line, or "".
std::string_view TokenAt(std::string_view line, std::ptrdiff_t index)
{
    std::size_t at = 0;
    for (std::ptrdiff_t k = 0;; ++k) {
        while (at < line.size() && Space(static_cast<unsigned char>(line[at])))
            ++at;
        if (at == line.size())
            return {};
        const std::size_t start = at;
        while (at < line.size() && !Space(static_cast<unsigned char>(line[at])))
            ++at;
        if (k == index)
            return line.substr(start, at - start);
    }
}

}  // namespace

CQualisys6DTSVReader::CQualisys6DTSVReader(const OBJECT_CREATIONCTX* context) : CQualisysTsvReaderBase(context, false)
{
}

CQualisys6DTSVReader::~CQualisys6DTSVReader()
{
    Close();
    std::free(m_buffer);
}

void CQualisys6DTSVReader::InitSignature()
{
    DeclareTsvOutputs();
    DeclareCommonParameters();
    DeclareUseSmpte();
}

void CQualisys6DTSVReader::CheckSignature() { LookUpTsvPins(); }

void CQualisys6DTSVReader::OnReadModeChanged() { Close(); }

void CQualisys6DTSVReader::OnFileNameChanged()
{
    Close();
    m_reloadPending = true;
    m_pollingIndex = 0;
}

bool CQualisys6DTSVReader::OnInit()
{
    BindTsvPins();
    m_reloadPending = true;
    m_pollingIndex = 0;
    const bool polling = Mode() == kPolling;
    ActivateOnClockTicks(polling && m_timeMap.Empty());
    ActivateOnPatchStart(polling && !m_timeMap.Empty());
    return true;
}

void CQualisys6DTSVReader::OnDone()
{
    Close();
    m_bodies.clear();
    ReleaseTsvPins();
}

void CQualisys6DTSVReader::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CQualisys6DTSVReader::Open()
{
    m_bodies.clear();
    m_file = tqc::OpenRegularFileStream(FileName().c_str());
    if (!m_file) {
        NotifyFileFailure(*this, kCannotOpen, FileName());
        return;
    }
    if (!ReadHeader()) {
        Close();
        return;
    }
    m_cutLineTold = false;
    m_identified.SetLabels(m_bodies);
    m_unidentified.SetLabels({});
    m_xyz.assign(3 * m_bodies.size(), 0.0);
    m_angles.assign(3 * m_bodies.size(), 0.0);
    m_present.assign(m_bodies.size(), 0);
    if (Mode() == kLine || Mode() == kTime || Mode() == kPolling)
        BuildLineIndex();
    if (Mode() == kTime || Mode() == kPolling)
        BuildTimeMap();
    ResetPolling();
    SeekData();
}

bool CQualisys6DTSVReader::NextToken(std::string& token)
{
    token.clear();
    int c;
    while ((c = std::fgetc(m_file)) != EOF && Space(c)) {
    }
    while (c != EOF && !Space(c)) {
        token += static_cast<char>(c);
        c = std::fgetc(m_file);
    }
    if (c != EOF)
        std::ungetc(c, m_file);
    return !token.empty();
}

bool CQualisys6DTSVReader::ReadInteger(std::int32_t& value)
{
    std::string token;
    if (!NextToken(token))
        return false;
    value = tsv::Atoi(token);
    return true;
}

bool CQualisys6DTSVReader::ReadLine(std::string& line)
{
    line.clear();
    const ssize_t length = ::getline(&m_buffer, &m_bufferSize, m_file);
    if (length <= 0)
        return false;
    // A last line without its line feed (a file whose writing stopped in its
    // middle) is no data line: its numbers may be cut in their digits.
    if (m_buffer[length - 1] != '\n') {
        TellCutLastLine();
        return false;
    }
    line.assign(m_buffer, static_cast<std::size_t>(length));
    line.pop_back();
    // CR LF, the capture software's own line end, is a line end too.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool CQualisys6DTSVReader::ReadHeader()
{
    const auto until = [this](const char* keyword) {
        std::string token;
        while (NextToken(token))
            if (token == keyword)
                return true;
        return false;
    };
    m_bodyCount = 0;
    if (!until("NO_OF_BODIES") || !ReadInteger(m_bodyCount) || m_bodyCount == 0) {
        NotifyError("%s", kMissingBodies);
        return false;
    }
    if (!until("FREQUENCY") || !ReadInteger(m_frequency)) {
        NotifyError("%s", kMissingFrequency);
        return false;
    }
    if (!until("BODY_NAMES")) {
        NotifyError("%s", kMissingNames);
        return false;
    }
    ReadLine(m_line);
    tsv::SplitFields(m_line, m_fields);
    for (const std::string_view name : m_fields)
        if (!name.empty())
            m_bodies.emplace_back(name);
    m_frameColumn = m_timeColumn = m_smpteColumn = -1;
    m_leading = 0;
    ReadLine(m_line);
    tsv::SplitFields(m_line, m_fields);
    for (std::size_t c = 0; c < m_fields.size(); ++c) {
        std::ptrdiff_t* column = m_fields[c] == "Frame"   ? &m_frameColumn
                                 : m_fields[c] == "Time"  ? &m_timeColumn
                                 : m_fields[c] == "SMPTE" ? &m_smpteColumn
                                                          : nullptr;
        if (column) {
            *column = static_cast<std::ptrdiff_t>(c);
            ++m_leading;
        }
    }
    m_dataStart = ::ftello(m_file);
    return true;
}

void CQualisys6DTSVReader::BuildLineIndex()
{
    m_lineOffsets.clear();
    if (!SeekData())
        return;
    // A line is indexed once its line feed is read: a last line without one
    // is no data line.
    for (;;) {
        const std::int64_t start = ::ftello(m_file);
        const ssize_t length = ::getline(&m_buffer, &m_bufferSize, m_file);
        if (length > 0 && m_buffer[length - 1] != '\n')
            TellCutLastLine();
        if (length <= 0 || m_buffer[length - 1] != '\n')
            break;
        m_lineOffsets.push_back(start);
    }
}

void CQualisys6DTSVReader::TellCutLastLine()
{
    if (m_cutLineTold)
        return;
    m_cutLineTold = true;
    NotifyWarning("The last line of the file %s is cut short (it has no line end): it is left out.\n",
                  FileName().c_str());
}

void CQualisys6DTSVReader::BuildTimeMap()
{
    m_timeMap.Clear();
    const bool smpte = m_smpteColumn >= 0 && (UseSmpte() || m_timeColumn < 0);
    if (!smpte && m_timeColumn < 0)
        return;
    for (std::size_t k = 0; k < m_lineOffsets.size(); ++k) {
        if (!SeekLine(static_cast<std::int64_t>(k)) || !ReadLine(m_line))
            break;
        const std::string_view token = TokenAt(m_line, smpte ? m_smpteColumn : m_timeColumn);
        std::optional<TIME> key;
        if (smpte) {
            if (const std::optional<double> seconds = SmpteTextSeconds(token, m_frequency))
                key = SecondsToTicks(*seconds);
        } else if (!token.empty()) {
            key = SecondsToTicks(tsv::Atof(token));
        }
        if (key)
            m_timeMap.Add(*key, static_cast<std::int64_t>(k));
    }
}

bool CQualisys6DTSVReader::SeekData() { return m_file && ::fseeko(m_file, m_dataStart, SEEK_SET) == 0; }

bool CQualisys6DTSVReader::SeekLine(std::int64_t line)
{
    if (!m_file || line < 0 || line >= static_cast<std::int64_t>(m_lineOffsets.size()))
        return false;
    return ::fseeko(m_file, m_lineOffsets[static_cast<std::size_t>(line)], SEEK_SET) == 0;
}

std::int64_t CQualisys6DTSVReader::NearestLine(TIME time) const
{
    if (m_timeMap.Empty())
        return -1;
    const std::int64_t at = m_timeMap.LowerBound(time);
    if (at == m_timeMap.Size())
        return m_timeMap.Front().second;
    if (at > 0) {
        const TIME before = time - m_timeMap.At(at - 1).first, after = m_timeMap.At(at).first - time;
        if (before <= after)
            return m_timeMap.At(at - 1).second;
    }
    return m_timeMap.At(at).second;
}

bool CQualisys6DTSVReader::OnExecute()
{
    if (m_reloadPending) {
        m_reloadPending = false;
        m_bodies.clear();
        if (!m_file)
            Open();
    }
    if (!m_file)
        return true;
    if (!Position())
        return true;
    const bool read = ReadLine(m_line);
    if (Mode() == kBang && std::feof(m_file)) {
        if (!SeekData() || !ReadLine(m_line))
            return true;
    } else if (!read) {
        return true;
    }
    Emit(m_line);
    return true;
}

bool CQualisys6DTSVReader::Position()
{
    const auto lines = static_cast<std::int64_t>(m_lineOffsets.size());
    const std::int32_t eof = EofMode();
    switch (Mode()) {
    case kLine: {
        SeekData();
        const std::int64_t v = InputInt();
        if (lines == 0)
            return false;
        if (v >= 0 && v < lines)
            return SeekLine(v);
        switch (eof) {
        case kLoop: return SeekLine(((v % lines) + lines) % lines);
        case kStop: return SeekLine(lines - 1);
        case kPause: return SeekLine(v < 0 ? 0 : lines - 1);
        default: return false;
        }
    }
    case kTime: {
        if (m_smpteColumn < 0 && m_timeColumn < 0)
            return true;
        SeekData();
        const TIME t = InputTime();
        if (m_timeMap.Empty())
            return false;
        const TIME first = m_timeMap.Front().first, last = m_timeMap.Back().first;
        // A key is its line's time and one tick: the first line's own time
        // is within the map.
        if (first - 1 <= t && t <= last)
            return SeekLine(NearestLine(t));
        switch (eof) {
        case kLoop: {
            const std::int64_t n = m_timeMap.Size();
            if (n <= 1 || m_frequency <= 0)
                return SeekLine(NearestLine(0));
            // Whole capture frames from the start, wrapped in the map.
            const double s = static_cast<double>(t) / 1e7, start = static_cast<double>(first) / 1e7;
            const double period = 1.0 / m_frequency;
            const double k = std::fmod(std::floor(std::fabs(s - start) / period + 0.5), static_cast<double>(n));
            // Before the start, k frames back from the first (the first itself
            // at k = 0, the last at k = 1): each line at its own time.
            const double j = t > last ? k : std::fmod(static_cast<double>(n) - k, static_cast<double>(n));
            return SeekLine(NearestLine(tsv::FieldSecondsToTicks(start + j * period)));
        }
        case kStop: return SeekLine(NearestLine(0));
        case kPause: return SeekLine((t < first ? m_timeMap.Front() : m_timeMap.Back()).second);
        default: return false;
        }
    }
    case kPolling:
        if (!m_timeMap.Empty())
            PollingStep(m_pollingIndex, m_timeMap.Size());
        if (m_pollingIndex < lines)
            return SeekLine(m_pollingIndex++);
        switch (eof) {
        case kLoop:
            m_pollingIndex = 1;
            RestartPolling();
            return SeekLine(0);
        case kStop: return SeekLine(0);
        case kPause: return SeekLine(lines - 1);
        default: return false;
        }
    default: return true;
    }
}

void CQualisys6DTSVReader::Emit(const std::string& line)
{
    tsv::SplitFields(line, m_fields);
    if (m_frameColumn >= 0)
        WriteFrameNumber(tsv::Atoi(tsv::FieldAt(m_fields, m_frameColumn)));
    if (m_smpteColumn >= 0)
        if (const std::optional<double> seconds = SmpteTextSeconds(tsv::FieldAt(m_fields, m_smpteColumn), m_frequency))
            if (const std::optional<TIME> key = SecondsToTicks(*seconds))
                WriteSmpte(*key);
    for (std::size_t k = 0; k < m_bodies.size(); ++k) {
        const std::ptrdiff_t column = m_leading + static_cast<std::ptrdiff_t>(tsv::kBodyColumns * k);
        const std::string_view x = tsv::FieldAt(m_fields, column);
        m_present[k] = x.empty() ? 0 : 1;
        if (x.empty())
            continue;
        for (std::ptrdiff_t c = 0; c < 3; ++c) {
            m_xyz[3 * k + static_cast<std::size_t>(c)] = tsv::Atof(tsv::FieldAt(m_fields, column + c));
            m_angles[3 * k + static_cast<std::size_t>(c)] =
                tsv::Atof(tsv::FieldAt(m_fields, column + 3 + c)) * kHalfTurn / 180.0;
        }
    }
    m_identified.Write(m_xyz.data(), m_angles.data(), m_present.data());
    Stamp(m_identified.Set());
    m_unidentified.Write(nullptr);
    Stamp(m_unidentified.Set());
    if (m_timeColumn >= 0)
        SetMediaTimes(tsv::FieldSecondsToTicks(tsv::Atof(tsv::FieldAt(m_fields, m_timeColumn))));
}

}  // namespace Qev
