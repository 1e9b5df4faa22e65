#pragma once
// A double-matrix parameter of a driven block set as a user sets it, by rows.
#include <cstdint>
#include <vector>

#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

using Matrix = std::vector<std::vector<double>>;

inline bool SetMatrix(DrivenBlock& block, const char* id, const Matrix& rows)
{
    const auto columns = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    return block.SetValue(id, "double-matrix",
                          MatrixInitInfo("double-matrix", static_cast<std::int32_t>(rows.size()), columns).get(),
                          [&](IDatatype* d) {
                              auto& cells = dynamic_cast<IMatrix<double>&>(*d);
                              for (std::size_t r = 0; r < rows.size(); ++r)
                                  for (std::int32_t c = 0; c < columns; ++c)
                                      cells.SetValue(static_cast<std::int32_t>(r), c, rows[r][c]);
                          });
}

}  // namespace Qev::testing
