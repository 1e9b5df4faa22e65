#pragma once
// For the tests of the machine-learning blocks: the items of a double matrix
// row by row.
#include <cstdint>
#include <vector>

#include "qev/IMatrix.h"

namespace Qev::ml::testing {

inline std::vector<double> Items(IDatatype* datatype)
{
    auto& matrix = dynamic_cast<IMatrix<double>&>(*datatype);
    std::vector<double> items;
    for (std::int32_t r = 0; r < matrix.GetRows(); ++r)
        for (std::int32_t c = 0; c < matrix.GetCols(); ++c)
            items.push_back(matrix.GetValue(r, c));
    return items;
}

}  // namespace Qev::ml::testing
