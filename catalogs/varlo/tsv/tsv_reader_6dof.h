#pragma once
// Qualisys6DTSVReader ("Qualisys6DTSVReader"): plays the rigid bodies of a
// Qualisys 6DOF TSV file (tsv_format.h), one data line per execution: each
// body a 3D point at its position, under its name, carrying its roll, pitch
// and yaw as its angles about X, Y and Z (degrees times 3.14 / 180), with the
// line's frame number and SMPTE time.
//
// Pins and parameters: those of the TSV readers (tsv_reader_base.h).
//
// The file stays open while the block plays; it is opened at the first
// execution after Init or after a change of file_name, and then indexed:
// the offset of every data line that ends with a line feed. "Can't open this
// file!\n" for a file that cannot be opened, "Missing number of bodies in
// the header or missing header.\n", "Missing frequency in the header or
// missing header.\n" and "Missing marker names.\n" for a header without
// NO_OF_BODIES (or with 0 bodies), FREQUENCY or BODY_NAMES in that order:
// the block then emits nothing until the next Init or file name.
//
// Line wraps ((v mod n) + n) mod n with Loop; Time emits the line nearest
// the input time (a tie to the earlier one) and, past the map's ends with
// Loop, the line as many capture frames from the start (past the end) or
// from the end (before the start) as the input is, modulo the map; Bang
// reads the lines in turn and starts again at the first after the last,
// whatever eof_mode says; Polling as the other readers.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogs/varlo/tsv/tsv_reader_base.h"

namespace Qev {

class CQualisys6DTSVReader final : public CQualisysTsvReaderBase {
public:
    explicit CQualisys6DTSVReader(const OBJECT_CREATIONCTX* context);
    ~CQualisys6DTSVReader() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnReadModeChanged() override;
    void OnFileNameChanged() override;

private:
    void Open();
    void Close();
    bool ReadHeader();
    void BuildLineIndex();
    // Says once that the last line has no line end and is left out.
    void TellCutLastLine();
    void BuildTimeMap();
    // The next white-space separated token of the file; false at its end.
    bool NextToken(std::string& token);
    bool ReadInteger(std::int32_t& value);
    // The next line of the file without its line feed; false when nothing
    // is left to read.
    bool ReadLine(std::string& line);
    bool SeekLine(std::int64_t line);
    bool SeekData();
    // The index of the line that the time stands nearest (a tie to the
    // earlier one), or -1 without a time map.
    std::int64_t NearestLine(TIME time) const;
    // Positions the file by mode; false for no output.
    bool Position();
    void Emit(const std::string& line);

    std::FILE* m_file = nullptr;
    bool m_reloadPending = true;
    std::int64_t m_dataStart = 0;
    std::vector<std::int64_t> m_lineOffsets;
    bool m_cutLineTold = false;
    std::int32_t m_bodyCount = 0;
    std::int32_t m_frequency = 0;
    std::vector<std::string> m_bodies;
    std::ptrdiff_t m_frameColumn = -1;
    std::ptrdiff_t m_timeColumn = -1;
    std::ptrdiff_t m_smpteColumn = -1;
    std::ptrdiff_t m_leading = 0;
    std::int64_t m_pollingIndex = 0;
    std::string m_line;
    // The buffer of getline.
    char* m_buffer = nullptr;
    std::size_t m_bufferSize = 0;
    std::vector<std::string_view> m_fields;
    std::vector<double> m_xyz;
    std::vector<double> m_angles;
    std::vector<std::uint8_t> m_present;
};

}  // namespace Qev
