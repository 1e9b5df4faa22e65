#pragma once
// What the numeric catalog's block tests share: typed views of kernel
// matrices, their items in row-major order, and matrices fed to a block.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

template <class T>
IMatrix<T>& MatrixOf(IDatatype* datatype)
{
    return dynamic_cast<IMatrix<T>&>(*datatype);
}
template <class T>
std::vector<T> Items(IDatatype* datatype)
{
    const IMatrix<T>& m = MatrixOf<T>(datatype);
    return {m.GetData(), m.GetData() + static_cast<std::size_t>(m.GetRows()) * m.GetCols()};
}
template <class T>
void Fill(IDatatype* datatype, const std::vector<T>& items)
{
    MatrixOf<T>(datatype).SetData(items.data());
}
// A new int or double matrix of that size and items on the block's input.
template <class T>
IDatatype* FeedItems(DrivenBlock& block, const char* id, std::int32_t rows, std::int32_t columns,
                     const std::vector<T>& items)
{
    IDatatype* matrix = block.FeedMatrix(id, std::is_same_v<T, int> ? "int-matrix" : "double-matrix", rows, columns);
    if (!items.empty())
        Fill(matrix, items);
    return matrix;
}

}  // namespace Qev::testing
