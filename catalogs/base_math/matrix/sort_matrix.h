#pragma once
// SortMatrix - double ("sort_doublematrix") and - int ("sort_intmatrix"):
// sort the items of a matrix in place, within each row, within each column or
// over the whole matrix (row by row), ascending, descending or shuffled, and
// tell where each item went: rows map (i, j) = m and columns map (i, j) = n
// when the item at (i, j) before the sort stands at (m, n) after it. Equal
// items keep their order; NaNs go after every number, in both orders.
//
// Parameters: sort_mode (combo by row, by column, global; 2)
//             sort_order (combo Ascending, Descending, Shuffle; 0)
//             generate_map (true; false leaves the maps as they are)
// Input:      input (the element's matrix; the output is the same object)
// Outputs:    output (in place), row_map_id, column_map_id (int-matrix)
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

namespace math {

enum SortMode : std::int32_t { kSortByRow = 0, kSortByColumn = 1, kSortGlobal = 2 };
enum SortOrder : std::int32_t { kAscending = 0, kDescending = 1, kShuffle = 2 };

// Sorts the rows x columns items (row-major) as the blocks do; with maps, each
// gets the destination row and column of the item at its position.
template <class T>
void SortItems(T* items, std::int32_t rows, std::int32_t columns, std::int32_t mode, std::int32_t order,
               std::mt19937& random, std::int32_t* rowMap, std::int32_t* columnMap);

}  // namespace math

template <class T, class M, class P = void>
class CSortMatrixImpl : public math::CMatrixBlock {
public:
    CSortMatrixImpl(const OBJECT_CREATIONCTX* context, const char* catalogID, const char* classID);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();

    IDatatype* m_input = nullptr;
    IDatatype* m_rowMap = nullptr;
    IDatatype* m_columnMap = nullptr;
    IInt* m_mode = nullptr;
    IInt* m_order = nullptr;
    IBool* m_generateMap = nullptr;
    std::string m_catalogID;
    std::string m_classID;
    std::mt19937 m_random{std::random_device{}()};
};

class CSortDoubleMatrixImpl final : public CSortMatrixImpl<double, IDoubleMatrix> {
public:
    explicit CSortDoubleMatrixImpl(const OBJECT_CREATIONCTX* context)
        : CSortMatrixImpl(context, math::kKernel, math::kDoubleMatrix)
    {
    }
};
class CSortIntMatrixImpl final : public CSortMatrixImpl<int, IIntMatrix> {
public:
    explicit CSortIntMatrixImpl(const OBJECT_CREATIONCTX* context)
        : CSortMatrixImpl(context, math::kKernel, math::kIntMatrix)
    {
    }
};

}  // namespace Qev
