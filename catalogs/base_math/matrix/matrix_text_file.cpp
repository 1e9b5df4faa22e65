#include "catalogs/base_math/matrix/matrix_text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/lexical_cast.hpp>

#include "common/files/file_descriptor.h"
#include "common/files/files.h"
#include "common/files/text_signatures.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::math {

namespace {

using namespace std::string_view_literals;

// Where reading starts: after a UTF-8 signature, else at the first byte. A
// file shorter than four bytes has no signature.
std::size_t SkipSignature(std::string_view bytes)
{
    if (bytes.size() < 4)
        return 0;
    const tqc::text_signatures::Signature* signature = tqc::text_signatures::FindSignature(bytes);
    if (!signature)
        return 0;
    if (signature->refusal)
        throw CLogicExceptionImpl("%s", signature->refusal);
    return signature->bytes.size();
}

bool IsComment(std::string_view line)
{
    return line.starts_with("//") || line.starts_with('#') || line.starts_with(';');
}

// Whether every character is an ASCII control, blank, digit or punctuation
// character, or one of the letters allowed.
bool HasOnlyNumberCharacters(std::string_view line, bool sizeLineAllowed)
{
    for (const char ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 127)
            return false;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter || c == 'e' || c == 'E')
            continue;
        if (!(sizeLineAllowed && (c == 'x' || c == 'X')))
            return false;
    }
    return true;
}

// The number of items of a row: texts between runs of blanks and tabs.
std::int32_t CountTokens(std::string_view line)
{
    std::int32_t count = 0;
    bool inToken = false;
    for (const char c : line) {
        const bool separator = c == ' ' || c == '\t';
        if (!separator && !inToken)
            ++count;
        inToken = !separator;
    }
    return count;
}

// The next line from position `at` on, without its LF (and without the CR
// before it: the file's CR LF is one line end); false at the end.
bool NextLine(std::string_view bytes, std::size_t& at, std::string_view& line)
{
    if (at >= bytes.size())
        return false;
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
        line = bytes.substr(at);
        at = bytes.size();
    } else {
        line = bytes.substr(at, end - at);
        at = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    }
    return true;
}

// A number of the size line ("3x4"); a text that is none refuses the file
// with the line.
std::int32_t SizeNumber(std::string_view text, std::string_view line)
{
    try {
        return boost::lexical_cast<std::int32_t>(std::string(text));
    } catch (const boost::bad_lexical_cast&) {
        throw CLogicExceptionImpl("the header \"%s\" is no size: it takes rows, 'x' and columns, each a whole "
                                  "number from 0 to 2147483647 (\"3x4\")",
                                  std::string(line).c_str());
    }
}

}  // namespace

std::string FirstRefusedItem(std::string_view text, bool integers)
{
    std::size_t at = 0;
    std::string_view line;
    std::int32_t row = 0;
    while (NextLine(text, at, line)) {
        ++row;
        std::int32_t column = 0;
        std::size_t from = 0;
        while (from < line.size()) {
            const std::size_t end = std::min(line.find_first_of(" \t", from), line.size());
            const std::string_view item = line.substr(from, end - from);
            from = end + 1;
            if (item.empty())
                continue;
            ++column;
            double real = 0;
            std::int32_t whole = 0;
            if (integers ? datatypes::ParseInt32(item, whole) : datatypes::ParseDouble(item, real))
                continue;
            return "the item \"" + std::string(item) + "\" of row " + std::to_string(row) + ", column " +
                   std::to_string(column) + " is " +
                   (integers ? "no integer from -2147483648 to 2147483647" : "no double (past its range, or no number)");
        }
    }
    return {};
}

ParsedMatrixFile ParseMatrixFile(std::string_view bytes)
{
    ParsedMatrixFile parsed;
    std::size_t at = SkipSignature(bytes);
    std::string_view line;
    std::int32_t number = 0;
    // Whether the line, neither empty nor a comment, is taken; one that is
    // not is counted as skipped.
    const auto taken = [&](std::string_view candidate, bool sizeLineAllowed) {
        ++number;
        if (candidate.empty() || IsComment(candidate))
            return false;
        if (HasOnlyNumberCharacters(candidate, sizeLineAllowed))
            return true;
        if (parsed.skippedLines++ == 0)
            parsed.firstSkippedLine = number;
        return false;
    };
    bool found = false;
    while (NextLine(bytes, at, line))
        if (taken(line, true)) {
            found = true;
            break;
        }
    if (!found)
        return parsed;

    std::int32_t counted = 0;
    const auto addRow = [&](std::string_view row) {
        const std::int32_t tokens = CountTokens(row);
        if (tokens == 0)
            return;
        if (parsed.columns == 0)
            parsed.columns = tokens;
        else if (tokens != parsed.columns)
            throw CLogicExceptionImpl("The matrix has %d colums but the matrix parser has extracted %d columns",
                                      parsed.columns, tokens);
        parsed.text.append(row).push_back('\n');
        ++counted;
    };
    if (const std::size_t x = line.find('x'); x != std::string_view::npos) {
        parsed.rows = SizeNumber(line.substr(0, x), line);
        parsed.columns = SizeNumber(line.substr(x + 1), line);
    } else {
        addRow(line);
    }
    while (NextLine(bytes, at, line))
        if (taken(line, false))
            addRow(line);
    if (parsed.rows == 0)
        parsed.rows = counted;
    else if (parsed.rows != counted)
        throw CLogicExceptionImpl("the header says %dx%d, the file holds %d row%s", parsed.rows, parsed.columns,
                                  counted, counted == 1 ? "" : "s");
    return parsed;
}

std::string MatrixFileText(std::int32_t rows, std::int32_t columns, std::string_view matrixText)
{
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d\n", rows, columns);
    return std::string(size).append(matrixText);
}

std::string WithCrLf(std::string_view text)
{
    std::string written;
    written.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            written.push_back('\r');
        written.push_back(c);
    }
    return written;
}

bool ReadMatrixFileBytes(const std::string& name, std::string& bytes)
{
    bytes.clear();
    return !name.empty() && tqc::ReadRegularFile(name.c_str(), bytes);
}

bool WriteMatrixFileText(const std::string& name, std::string_view text)
{
    const std::string written = WithCrLf(text);
    // A file (or a name of none) is replaced whole, so that a crash or a full
    // disk in the middle of a write leaves the matrix written before.
    struct stat target {};
    if (::stat(name.c_str(), &target) != 0 || S_ISREG(target.st_mode))
        return tqc::ReplaceFileFromMem(written.data(), written.size(), name.c_str());
    // A FIFO without a reader is refused at once instead of blocking the block.
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0)
        return false;
    const tqc::detail::FileDescriptor file(descriptor);
    std::size_t done = 0;
    while (done < written.size()) {
        const ssize_t count = ::write(descriptor, written.data() + done, written.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace Qev::math
