#pragma once
// The matrix text file: one int or double matrix as plain text, written by the
// matrix file writers and read by the matrix file readers.
//
//   3x4                a size line "<rows>x<columns>" (optional when read)
//   1 2.5 -3 0         one line per row, top row first, items left to right
//   ...
//
// Lines end with CR LF on disk; a LF alone is read as well. When read, a
// UTF-8 signature is skipped and other Unicode signatures refuse the file;
// empty lines and lines that begin with "//", "#" or ";" are comments; a line
// with letters other than "e", "E" (and "x", "X" on the first line) is
// skipped. The rows collected are handed, as text, to the matrix's own text
// parser.
#include <cstdint>
#include <string>
#include <string_view>

namespace Qev::math {

struct ParsedMatrixFile {
    std::int32_t rows = 0;
    std::int32_t columns = 0;  // 0 when no data line and no size line was found
    std::string text;          // the data lines, each ended by a line feed
    // The lines skipped for their letters (or bytes beyond ASCII), and the
    // number of the first of them (from 1; 0 when none was skipped).
    std::int32_t skippedLines = 0;
    std::int32_t firstSkippedLine = 0;
};

// Parses the bytes of a matrix file. Failures leave as exceptions: an
// encoding refused, a row with another number of columns, a row count that
// differs from the size line (CLogicExceptionImpl), a size line whose numbers
// are no integers (CStdExceptionImpl with the bad-cast text).
ParsedMatrixFile ParseMatrixFile(std::string_view bytes);

// Why the matrix's own parser refuses the rows' text: the first item that is
// no number of the matrix's kind (an int matrix's or a double's), with its
// row and column; empty when every item is one.
std::string FirstRefusedItem(std::string_view text, bool integers);

// The file's text with LF line ends: the size line, then the matrix's text.
std::string MatrixFileText(std::int32_t rows, std::int32_t columns, std::string_view matrixText);

// The text with every LF written as CR LF, as the file holds it.
std::string WithCrLf(std::string_view text);

// The whole content of a regular file; false when the name is empty or
// names no regular file that can be read (a folder, a FIFO, a missing file).
bool ReadMatrixFileBytes(const std::string& name, std::string& bytes);

// Replaces the file's content by the text (CR LF line ends); false when the
// file cannot be created or written.
bool WriteMatrixFileText(const std::string& name, std::string_view text);

}  // namespace Qev::math
