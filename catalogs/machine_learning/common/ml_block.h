#pragma once
// What the blocks of the machine-learning catalog share on top of the catalog
// block base: typed views of matrix datatypes, matrices initialised through
// new init infos of the kernel's matrix classes, and parameters enabled with
// the event that tells the editors. (The block base's messages may be posted
// from any thread, a block's worker threads included.)
#include <cstdint>
#include <vector>

#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev::ml {

inline constexpr const char* kKernel = "kernel";
inline constexpr const char* kDoubleMatrix = "double-matrix";
inline constexpr const char* kIntMatrix = "int-matrix";

// The datatype as a matrix of T; the cast exception when it is none.
template <class T>
IMatrix<T>& MatrixView(IDatatype* datatype)
{
    return *interface_cast<IMatrix<T>>(datatype);
}

class CMachineLearningBlock : public CCatalogBlock {
public:
    explicit CMachineLearningBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

protected:
    // Initialises the matrix with a new init info of the kernel matrix class
    // of that size.
    void InitMatrix(IDatatype* matrix, const char* classID, std::int32_t rows, std::int32_t columns)
    {
        counted<IMatrixInitInfo> info = NewInitInfo<IMatrixInitInfo>(kKernel, classID);
        info->rows = rows;
        info->columns = columns;
        matrix->Init(info.get());
    }

    // Re-initialises the matrix to rows x columns of its kernel class, keeping
    // the items that both sizes share (the others 0).
    void ResizeMatrixKeeping(IDatatype* datatype, const char* classID, std::int32_t rows, std::int32_t columns)
    {
        IMatrix<double>& matrix = MatrixView<double>(datatype);
        const std::int32_t oldRows = matrix.GetRows();
        const std::int32_t oldColumns = matrix.GetCols();
        if (oldRows == rows && oldColumns == columns)
            return;
        std::vector<double> old(static_cast<std::size_t>(oldRows) * static_cast<std::size_t>(oldColumns));
        const auto at = [oldColumns](std::int32_t r, std::int32_t c) {
            return static_cast<std::size_t>(r) * static_cast<std::size_t>(oldColumns) + static_cast<std::size_t>(c);
        };
        for (std::int32_t r = 0; r < oldRows; ++r)
            for (std::int32_t c = 0; c < oldColumns; ++c)
                old[at(r, c)] = matrix.GetValue(r, c);
        InitMatrix(datatype, classID, rows, columns);
        for (std::int32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < columns; ++c)
                matrix.SetValue(r, c, r < oldRows && c < oldColumns ? old[at(r, c)] : 0.0);
    }
};

}  // namespace Qev::ml
