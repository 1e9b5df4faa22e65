#pragma once
// The SQL writer: one INSERT statement per block into QEV_blocks_data and, for
// an instantiated block, one per input, output and parameter into
// QEV_blocks_pins, so that the output fills a database of the installed
// blocks when it is run as a script (MySQL or MariaDB).
#include <cstdint>
#include <string>

#include "tools/query/formatter.h"

namespace Qev::query {

// A text as an SQL string literal: between single quotes, with every quote
// doubled and every backslash doubled (MySQL and MariaDB read a backslash in a
// literal as an escape), a NUL written as \0.
std::string SqlQuoted(const std::string& text);

class my_sql_formatter : public formatter {
public:
    using formatter::formatter;

protected:
    void write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor) override;

private:
    std::int32_t m_blockCounter = 0;  // row number of the last block written
};

}  // namespace Qev::query
