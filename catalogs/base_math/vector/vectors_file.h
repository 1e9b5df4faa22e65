#pragma once
// The vectors file: a text file whose every line is a row, empty lines
// included (a line is the bytes up to and including a line feed; the last one
// may lack it; a carriage return stays part of the line). A row's tokens are
// its runs of bytes other than blank and tab, so the line end stays attached
// to the last token, or is a token of its own after a trailing blank. Token i
// is column i: read as a C "%d" into an int, or as a "%f" into a float widened
// to double; a token that does not start with a number reads as 0.
//
// The file is indexed once (where each row starts, 64-bit offsets) and rows
// are read by seeking, so that files larger than memory, and lines of any
// length, are read.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Qev::math {

class VectorsFile {
public:
    VectorsFile() = default;
    VectorsFile(const VectorsFile&) = delete;
    VectorsFile& operator=(const VectorsFile&) = delete;
    ~VectorsFile()
    {
        Close();
        FreeBuffer();
    }

    // Opens a regular file and indexes its rows; false when it cannot be
    // opened (a FIFO, a folder or a device is refused without waiting).
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // At most INT32_MAX rows are indexed.
    std::int32_t RowCount() const { return static_cast<std::int32_t>(m_offsets.size()); }
    // The number of tokens of the first row; 0 for an empty file.
    std::int32_t ColumnCount() const { return m_columns; }
    // The row's first `count` values into `values` (0 where the row has
    // fewer tokens); false when the row cannot be read.
    template <class T>
    bool ReadRow(std::int32_t row, T* values, std::int32_t count);
    // Frees the line buffer (it grows to the longest line read).
    void FreeBuffer();

    // The tokens of a line, split in place.
    static std::vector<char*> Tokens(char* line);

private:
    bool ReadLineAt(std::int64_t offset);

    std::FILE* m_file = nullptr;
    std::vector<std::int64_t> m_offsets;
    std::int32_t m_columns = 0;
    char* m_line = nullptr;
    std::size_t m_capacity = 0;
};

extern template bool VectorsFile::ReadRow<int>(std::int32_t, int*, std::int32_t);
extern template bool VectorsFile::ReadRow<double>(std::int32_t, double*, std::int32_t);

}  // namespace Qev::math
