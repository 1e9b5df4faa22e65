#pragma once
// QualisysTSVReader ("QualisysTSVReader"): plays the 3D marker trajectories
// of a Qualisys TSV file (tsv_format.h), one data line per execution, as a
// labelled set of points under the marker names, with the line's frame
// number and SMPTE time.
//
// Pins and parameters: those of the TSV readers (tsv_reader_base.h), with a
// fifth read mode, Frame (input_read an int "InputFrame": a number of the
// Frame column, the first data line's number standing for line 0), and
//   media_time (bool, true): the outputs' media time is the line's Time
//     field; off, in Time mode, the input time carried over to the line
//
// The whole file is read at Init (and at once when file_name changes while
// the patch runs). "File doesn't exist!\n" for a file that cannot be read
// (the block then emits nothing); a header without NO_OF_FRAMES and
// NO_OF_MARKERS, FREQUENCY or MARKER_NAMES, in that order, with as many
// names as markers, followed by column titles with a Frame column, is told
// ("Missing number of markers in the header or missing header.\n", "Missing
// frequency in the header or missing header.\n", "Missing marker names.\n",
// "Number if markers in the header and number of marker names doesn't
// match.\n", then "Error TSV in header.\n") and fails Init. Data lines are
// those from the first whose first field is a number (or "0") to the end;
// a last line cut short (no line feed, fewer fields than the columns: a
// file whose writing stopped) is left out, with a warning that gives its
// line number ("Line %lld of the file is cut short: it is left out.\n").
//
// Time and Polling build the time map from the SMPTE column (while use_SMPTE
// is on and the file has one; leading lines at 00:00:00:00:00 get times one
// capture frame apart before the first other one) or from the Time column.
// Time emits the first line at or after the input time, and a line only when
// it is not the one emitted last; past the map's ends, Loop wraps the input
// around the map's span (a map of one time cannot:
// "Can't create time map. Verify that the TSV file contains at least 1 time
// column. \n", the execution fails). Line and Frame outside the file, by
// eof_mode: Loop takes |v + n| mod n for v < 0 (|v| mod n past the end: -7
// of 5 lines is line 2, where a wrap would give 3), Stop the last line,
// Pause the first or the last, NoOutput nothing. A line whose SMPTE text is
// not 14 characters long gives its frame number only; a marker whose x field
// is empty is left out of the set.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/varlo/tsv/tsv_format.h"
#include "catalogs/varlo/tsv/tsv_reader_base.h"

namespace Qev {

class CQualisysTSVReader final : public CQualisysTsvReaderBase {
public:
    explicit CQualisysTSVReader(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnReadModeChanged() override;
    void OnFileNameChanged() override;

private:
    // Reads the file and its header; false on a header error (told).
    bool Load();
    bool ParseHeader();
    void BuildTimeMap();
    // The fields of data line k, split into m_fields.
    const std::vector<std::string_view>& DataFields(std::int64_t k);
    void DropCutLastLine();
    // The data line of the first map entry at or after the time, or -1.
    std::int64_t LookUp(TIME time, TIME* key = nullptr) const;
    // The data line an execution emits, or -1; false for a failed execution.
    bool ChooseRow(std::int64_t& row);
    bool ChooseTimeRow(std::int64_t& row);
    void Emit(std::int64_t row);

    IBool* m_mediaTime = nullptr;

    varlo::tsv::Lines m_lines;
    std::vector<std::string_view> m_fields;
    bool m_loaded = false;
    // From Init to Done: a new file name is read at once.
    bool m_initialised = false;
    bool m_noLines = true;
    bool m_hasData = false;
    bool m_firstExecution = true;
    std::int64_t m_firstDataLine = -1;
    std::int64_t m_dataRows = 0;
    std::int32_t m_frameCount = 0;
    std::int32_t m_markerCount = 0;
    std::int32_t m_frequency = 0;
    std::ptrdiff_t m_frameColumn = -1;
    std::ptrdiff_t m_timeColumn = -1;
    std::ptrdiff_t m_smpteColumn = -1;
    std::ptrdiff_t m_leading = 0;
    std::int32_t m_firstFrame = 0;
    std::int64_t m_currentRow = 0;
    std::int64_t m_counter = 0;
    std::int64_t m_lastEmitted = -1;
    TIME m_outputTime = 0;
    // The markers of a line: coordinates and whether their x field is there.
    std::vector<double> m_xyz;
    std::vector<std::uint8_t> m_present;
};

}  // namespace Qev
