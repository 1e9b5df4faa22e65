#include "catalogs/varlo/tsv/tsv_reader_3d.h"

#include <string_view>

#include "common/files/files.h"
#include "sdk/block_files.h"

namespace Qev {

using namespace varlo;

namespace {

constexpr const char* kMediaTime = "media_time";

constexpr const char* kMissingMarkers = "Missing number of markers in the header or missing header.\n";
constexpr const char* kMissingFrequency = "Missing frequency in the header or missing header.\n";
constexpr const char* kMissingNames = "Missing marker names.\n";
constexpr const char* kNamesMismatch = "Number if markers in the header and number of marker names doesn't match.\n";
constexpr const char* kHeaderError = "Error TSV in header.\n";
constexpr const char* kNoFile = "File doesn't exist!\n";
constexpr const char* kNoTimeMap =
    "Can't create time map. Verify that the TSV file contains at least 1 time column. \n";

bool IsDataField(std::string_view first) { return tsv::Atoi(first) != 0 || first == "0"; }

}  // namespace

CQualisysTSVReader::CQualisysTSVReader(const OBJECT_CREATIONCTX* context) : CQualisysTsvReaderBase(context, true) {}

void CQualisysTSVReader::InitSignature()
{
    DeclareTsvOutputs();
    DeclareFileName();
    DeclareReadMode();
    m_mediaTime = RegisterBoolParameter(
        pin_info(kMediaTime).name("MediaTimeMode")
            .description("It specifies if the block set time column of the file as media time. If not, interpolated "
                         "time is used to set the value. If the input is not a time , this parameter is ignored and "
                         "the block take the column value in the file ad default."),
        true);
    DeclareEofMode();
    DeclareUseSmpte();
}

void CQualisysTSVReader::CheckSignature()
{
    LookUpTsvPins();
    m_mediaTime = GetParameterDatatype<IBool>(kMediaTime);
}

void CQualisysTSVReader::DoneSignature()
{
    CQualisysTsvReaderBase::DoneSignature();
    m_mediaTime = nullptr;
}

void CQualisysTSVReader::OnReadModeChanged() { m_loaded = false; }

void CQualisysTSVReader::OnFileNameChanged()
{
    // While the patch runs the new file is read at once; its header errors
    // are told, and the block goes on without output.
    if (m_initialised)
        Load();
}

bool CQualisysTSVReader::OnInit()
{
    BindTsvPins();
    m_lastEmitted = -1;
    m_currentRow = 0;
    ActivateOnClockTicks(Mode() == kPolling);
    ActivateOnPatchStart(false);
    m_initialised = Load();
    return m_initialised;
}

void CQualisysTSVReader::OnDone()
{
    m_lines.Clear();
    m_timeMap.Clear();
    m_identified.SetLabels({});
    m_loaded = false;
    m_initialised = false;
    ReleaseTsvPins();
}

bool CQualisysTSVReader::Load()
{
    m_loaded = false;
    m_firstExecution = true;
    m_counter = 0;
    m_outputTime = 0;
    m_noLines = true;
    m_hasData = false;
    m_firstDataLine = -1;
    m_dataRows = 0;
    m_frameColumn = m_timeColumn = m_smpteColumn = -1;
    m_leading = 0;
    m_identified.SetLabels({});
    m_unidentified.SetLabels({});
    m_lines.Clear();
    m_timeMap.Clear();

    std::string text;
    if (!tqc::ReadRegularFile(FileName().c_str(), text)) {
        NotifyFileFailure(*this, kNoFile, FileName(), FileUse::Read, MESSAGE_LEVEL_ERROR,
                          tqc::RegularFileFailureText(FileName()));
        return true;
    }
    m_lines.Assign(std::move(text));
    if (m_lines.Count() != 0) {
        m_noLines = false;
        for (std::size_t i = 0; i < m_lines.Count(); ++i) {
            tsv::SplitFields(m_lines.Line(i), m_fields);
            if (IsDataField(tsv::FieldAt(m_fields, 0))) {
                m_firstDataLine = static_cast<std::int64_t>(i);
                m_hasData = true;
                break;
            }
        }
    }
    if (m_hasData)
        m_dataRows = static_cast<std::int64_t>(m_lines.Count()) - m_firstDataLine;
    if (!m_noLines && !ParseHeader()) {
        NotifyError("%s", kHeaderError);
        m_lines.Clear();
        m_hasData = false;
        return false;
    }
    DropCutLastLine();
    if (Mode() == kTime || Mode() == kPolling)
        BuildTimeMap();
    ResetPolling();
    m_loaded = true;
    return true;
}

bool CQualisysTSVReader::ParseHeader()
{
    const std::size_t count = m_lines.Count();
    // The first line at or after `from` whose first field is the keyword.
    const auto find = [&](const char* keyword, std::size_t from) {
        for (std::size_t i = from; i < count; ++i) {
            tsv::SplitFields(m_lines.Line(i), m_fields);
            if (tsv::FieldAt(m_fields, 0) == keyword)
                return i;
        }
        return count;
    };
    const std::size_t frames = find("NO_OF_FRAMES", 0);
    if (frames == count) {
        NotifyError("%s", kMissingMarkers);
        return false;
    }
    m_frameCount = tsv::Atoi(tsv::FieldAt(m_fields, 1));
    const std::size_t markers = find("NO_OF_MARKERS", frames);
    if (markers == count) {
        NotifyError("%s", kMissingMarkers);
        return false;
    }
    m_markerCount = tsv::Atoi(tsv::FieldAt(m_fields, 1));
    const std::size_t frequency = find("FREQUENCY", markers);
    if (frequency == count) {
        NotifyError("%s", kMissingFrequency);
        return false;
    }
    m_frequency = tsv::Atoi(tsv::FieldAt(m_fields, 1));
    const std::size_t names = find("MARKER_NAMES", frequency);
    if (names == count) {
        NotifyError("%s", kMissingNames);
        return false;
    }
    if (!m_fields.empty() && m_fields.back().empty())
        m_fields.pop_back();
    if (static_cast<std::int64_t>(m_fields.size()) - 1 != m_markerCount) {
        NotifyError("%s", kNamesMismatch);
        return false;
    }
    std::vector<std::string> labels(m_fields.begin() + 1, m_fields.end());
    if (names + 1 < count) {
        tsv::SplitFields(m_lines.Line(names + 1), m_fields);
        for (std::ptrdiff_t c = 0; c < 3 && c < static_cast<std::ptrdiff_t>(m_fields.size()); ++c) {
            const std::string_view title = m_fields[static_cast<std::size_t>(c)];
            std::ptrdiff_t* column = title == "Frame" ? &m_frameColumn
                                     : title == "Time" ? &m_timeColumn
                                     : title == "SMPTE" ? &m_smpteColumn
                                                        : nullptr;
            if (column) {
                *column = c;
                ++m_leading;
            }
        }
    }
    if (m_frameColumn < 0)
        return false;
    if (m_hasData)
        m_firstFrame = tsv::Atoi(tsv::FieldAt(DataFields(0), m_frameColumn));
    m_xyz.assign(3 * labels.size(), 0.0);
    m_present.assign(labels.size(), 0);
    m_identified.SetLabels(std::move(labels));
    return true;
}

// A last line without its line feed (a file whose writing stopped in its
// middle) is not played: its numbers may be cut, even where every field is
// there (-1888.827297 cut to -1888.).
void CQualisysTSVReader::DropCutLastLine()
{
    if (!m_hasData || m_lines.LastLineEnded())
        return;
    const std::int64_t last = m_dataRows - 1;
    NotifyWarning("Line %lld of the file is cut short: it is left out.\n",
                  static_cast<long long>(m_firstDataLine + last + 1));
    m_dataRows = last;
    m_hasData = m_dataRows > 0;
}

const std::vector<std::string_view>& CQualisysTSVReader::DataFields(std::int64_t k)
{
    tsv::SplitFields(m_lines.Line(static_cast<std::size_t>(m_firstDataLine + k)), m_fields);
    return m_fields;
}

void CQualisysTSVReader::BuildTimeMap()
{
    m_timeMap.Clear();
    if (!m_hasData)
        return;
    if (m_smpteColumn >= 0 && UseSmpte()) {
        // Lines at zero before the first other time are given times one
        // capture frame apart, counted back from it.
        std::int64_t zeros = 0, first = -1;
        double firstSeconds = 0.0;
        for (std::int64_t k = 0; k < m_dataRows; ++k) {
            const std::optional<double> seconds =
                SmpteTextSeconds(tsv::FieldAt(DataFields(k), m_smpteColumn), m_frequency);
            if (!seconds)
                continue;
            if (*seconds == 0.0) {
                zeros += first < 0 ? 1 : 0;
                continue;
            }
            if (first < 0) {
                first = k;
                firstSeconds = *seconds;
            }
            if (const std::optional<TIME> key = SecondsToTicks(*seconds))
                m_timeMap.Add(*key, k);
        }
        if (first > 0 && m_frequency > 0)
            for (std::int64_t v = 1; v <= zeros && first - v >= 0; ++v)
                if (const std::optional<TIME> key = SecondsToTicks(firstSeconds - static_cast<double>(v) / m_frequency))
                    m_timeMap.Add(*key, first - v);
    } else if (m_timeColumn >= 0) {
        for (std::int64_t k = 0; k < m_dataRows; ++k) {
            const std::string_view field = tsv::FieldAt(DataFields(k), m_timeColumn);
            if (!field.empty())
                if (const std::optional<TIME> key = SecondsToTicks(tsv::Atof(field)))
                    m_timeMap.Add(*key, k);
        }
    }
}

std::int64_t CQualisysTSVReader::LookUp(TIME time, TIME* key) const
{
    const std::int64_t at = m_timeMap.LowerBound(time);
    if (at == m_timeMap.Size())
        return -1;
    if (key)
        *key = m_timeMap.At(at).first;
    return m_timeMap.At(at).second;
}

bool CQualisysTSVReader::OnExecute()
{
    if (m_firstExecution) {
        m_firstExecution = false;
        if (Mode() == kPolling && !m_timeMap.Empty())
            ActivateOnClockTicks(false);
    }
    if (!m_loaded || !m_hasData || m_dataRows == 0)
        return true;
    std::int64_t row = -1;
    if (!ChooseRow(row))
        return false;
    if (row >= 0) {
        m_currentRow = row;
        Emit(row);
    }
    return true;
}

bool CQualisysTSVReader::ChooseRow(std::int64_t& row)
{
    const std::int64_t n = m_dataRows;
    const std::int32_t eof = EofMode();
    switch (Mode()) {
    case kLine:
    case kFrame: {
        std::int64_t v = InputInt();
        if (Mode() == kFrame)
            v -= m_firstFrame;
        if (v >= 0 && v < n) {
            row = v;
            return true;
        }
        switch (eof) {
        case kLoop:
            if (v < 0)
                v += n;
            row = (v < 0 ? -v : v) % n;
            break;
        case kStop: row = n - 1; break;
        case kPause: row = v < 0 ? 0 : n - 1; break;
        default: row = -1; break;
        }
        return true;
    }
    case kTime:
        if (m_smpteColumn >= 0 || m_timeColumn >= 0)
            return ChooseTimeRow(row);
        row = m_currentRow;
        return true;
    case kPolling: PollingStep(m_counter, n); [[fallthrough]];
    case kBang:
        if (m_counter < n) {
            row = m_counter++;
            return true;
        }
        switch (eof) {
        case kLoop:
            row = 0;
            m_counter = 1;
            RestartPolling();
            break;
        case kStop:
        case kPause: row = n - 1; break;
        default: row = -1; break;
        }
        return true;
    default: row = -1; return true;
    }
}

bool CQualisysTSVReader::ChooseTimeRow(std::int64_t& row)
{
    const TIME t = InputTime();
    const bool mediaTime = m_mediaTime && m_mediaTime->GetValue();
    // The output time of a looked-up line: its Time field carried over by
    // the input's distance to the line's SMPTE time, or the input itself.
    const auto carried = [&](TIME lookedUp, TIME key, std::int64_t found) {
        if (mediaTime)
            return;
        if (m_smpteColumn >= 0 && UseSmpte()) {
            const TIME field = m_timeColumn >= 0
                                   ? tsv::FieldSecondsToTicks(tsv::Atof(tsv::FieldAt(DataFields(found), m_timeColumn)))
                                   : 0;
            m_outputTime = field + (lookedUp - key);
        } else {
            m_outputTime = lookedUp;
        }
    };
    row = -1;
    TIME key = 0;
    // A key is its line's time and one tick (reader_times.h): the first
    // line's own time is within the map.
    const bool inRange = !m_timeMap.Empty() && m_timeMap.Front().first - 1 <= t && t <= m_timeMap.Back().first;
    if (inRange) {
        row = LookUp(t, &key);
        if (row >= 0)
            carried(t, key, row);
    } else {
        switch (EofMode()) {
        case kLoop: {
            if (m_timeMap.Size() <= 1) {
                NotifyError("%s", kNoTimeMap);
                return false;
            }
            // One loop is the map's span and one mean step more, so that each
            // line has its own time in it: past the last line the first one
            // of the next loop comes (the span alone left the first line no
            // time, and put the last one at time 0).
            const TIME first = m_timeMap.Front().first, last = m_timeMap.Back().first;
            const auto span = static_cast<std::uint64_t>(last - first);
            const auto period = span + span / static_cast<std::uint64_t>(m_timeMap.Size() - 1);
            const std::uint64_t offset = static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(first);
            const std::uint64_t within =
                t >= first ? offset % period : (period - (static_cast<std::uint64_t>(first) - static_cast<std::uint64_t>(t)) % period) % period;
            const TIME wrapped = first + static_cast<TIME>(within);
            row = wrapped > last ? m_timeMap.Front().second : LookUp(wrapped, &key);
            if (wrapped > last)
                key = m_timeMap.Front().first;
            if (row >= 0)
                carried(wrapped > last ? first : wrapped, key, row);
            break;
        }
        case kStop:
            row = m_dataRows - 1;
            if (!mediaTime)
                m_outputTime = m_timeColumn >= 0 ? tsv::FieldSecondsToTicks(
                                                       tsv::Atof(tsv::FieldAt(DataFields(row), m_timeColumn)))
                                                 : 0;
            break;
        case kPause:
            if (!m_timeMap.Empty()) {
                const TimeMap::Entry& entry = t < m_timeMap.Front().first ? m_timeMap.Front() : m_timeMap.Back();
                row = entry.second;
                if (!mediaTime)
                    m_outputTime = entry.first;
            }
            break;
        default: break;
        }
    }
    if (row >= 0 && row == m_lastEmitted)
        row = -1;
    return true;
}

void CQualisysTSVReader::Emit(std::int64_t row)
{
    const std::vector<std::string_view>& fields = DataFields(row);
    m_lastEmitted = row;
    WriteFrameNumber(tsv::Atoi(tsv::FieldAt(fields, m_frameColumn)));
    if (m_smpteColumn >= 0) {
        const std::optional<double> seconds = SmpteTextSeconds(tsv::FieldAt(fields, m_smpteColumn), m_frequency);
        if (!seconds)
            return;
        if (const std::optional<TIME> key = SecondsToTicks(*seconds))
            WriteSmpte(*key);
    }
    const std::size_t markers = m_present.size();
    for (std::size_t i = 0; i < markers; ++i) {
        const std::ptrdiff_t column = m_leading + 3 * static_cast<std::ptrdiff_t>(i);
        const std::string_view x = tsv::FieldAt(fields, column);
        m_present[i] = x.empty() ? 0 : 1;
        if (x.empty())
            continue;
        m_xyz[3 * i] = tsv::Atof(x);
        m_xyz[3 * i + 1] = tsv::Atof(tsv::FieldAt(fields, column + 1));
        m_xyz[3 * i + 2] = tsv::Atof(tsv::FieldAt(fields, column + 2));
    }
    m_identified.Write(m_xyz.data(), nullptr, m_present.data());
    m_unidentified.Write(nullptr);
    Stamp(m_identified.Set());
    Stamp(m_unidentified.Set());
    if (((m_mediaTime && m_mediaTime->GetValue()) || Mode() != kTime) && m_timeColumn >= 0)
        m_outputTime = tsv::FieldSecondsToTicks(tsv::Atof(tsv::FieldAt(fields, m_timeColumn)));
    SetMediaTimes(m_outputTime);
}

}  // namespace Qev
