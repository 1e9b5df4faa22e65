#pragma once
// The plain-text writer: the class data of every block and datatype and, for
// an instantiated block, its inputs, outputs and parameters.
#include "tools/query/formatter.h"

namespace Qev::query {

class text_formatter : public formatter {
public:
    using formatter::formatter;

protected:
    void write_block(std::ostream& out, IBlock* block, const class_descriptor& descriptor) override;
    void write_datatype(std::ostream& out, IDatatype* datatype, const class_descriptor& descriptor) override;
};

}  // namespace Qev::query
