#include "catalogs/base_math/vector/vectors_file.h"

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "catalogs/base_math/c_scan.h"
#include "common/files/files.h"

namespace Qev::math {

bool VectorsFile::Open(const std::string& path)
{
    Close();
    m_file = tqc::OpenRegularFileStream(path.c_str());
    if (!m_file)
        return false;
    // Where every row starts: at 0 and after every line feed but the last byte.
    std::vector<char> chunk(1 << 20);
    std::int64_t position = 0;
    bool rowOpen = false;
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), m_file)) > 0;
         position += static_cast<std::int64_t>(got)) {
        const char* at = chunk.data();
        const char* end = at + got;
        while (at < end && m_offsets.size() < static_cast<std::size_t>(INT32_MAX)) {
            if (!rowOpen) {
                m_offsets.push_back(position + (at - chunk.data()));
                rowOpen = true;
            }
            const auto* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (!feed)
                break;
            rowOpen = false;
            at = feed + 1;
        }
    }
    if (!m_offsets.empty() && ReadLineAt(0))
        m_columns = static_cast<std::int32_t>(Tokens(m_line).size());
    return true;
}

void VectorsFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_offsets.clear();
    m_columns = 0;
}

void VectorsFile::FreeBuffer()
{
    std::free(m_line);
    m_line = nullptr;
    m_capacity = 0;
}

bool VectorsFile::ReadLineAt(std::int64_t offset)
{
    if (!m_file || ::fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return ::getline(&m_line, &m_capacity, m_file) > 0;
}

std::vector<char*> VectorsFile::Tokens(char* line)
{
    std::vector<char*> tokens;
    char* save = nullptr;
    for (char* token = ::strtok_r(line, " \t", &save); token; token = ::strtok_r(nullptr, " \t", &save))
        tokens.push_back(token);
    return tokens;
}

template <class T>
bool VectorsFile::ReadRow(std::int32_t row, T* values, std::int32_t count)
{
    if (row < 0 || row >= RowCount() || !ReadLineAt(m_offsets[static_cast<std::size_t>(row)]))
        return false;
    const std::vector<char*> tokens = Tokens(m_line);
    for (std::int32_t i = 0; i < count; ++i) {
        const char* token = static_cast<std::size_t>(i) < tokens.size() ? tokens[static_cast<std::size_t>(i)] : nullptr;
        if constexpr (std::is_same_v<T, int>)
            values[i] = token ? ScanInt(token) : 0;
        else
            values[i] = token ? static_cast<double>(ScanFloat(token)) : 0.0;
    }
    return true;
}

template bool VectorsFile::ReadRow<int>(std::int32_t, int*, std::int32_t);
template bool VectorsFile::ReadRow<double>(std::int32_t, double*, std::int32_t);

}  // namespace Qev::math
