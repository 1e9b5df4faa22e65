#pragma once
// RemapMatrix - double ("remap_doublematrix") and - int ("remap_intmatrix"):
// move the items of a matrix to the positions given by two int matrices, the
// destination row and the destination column of each item. Every output
// position first holds the input's item there; an item whose destination
// lies outside the matrix is not moved; of several items moved to one place,
// the last in row-major order stays. Maps smaller than the input fail the
// activation with an error.
//
// Inputs: input (the element's matrix), row_map_id, column_map_id (int-matrix)
// Output: output (the input's class and size)
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

template <class T, class I, class P = void>
class CRemapMatrixImpl : public math::CMatrixBlock {
public:
    CRemapMatrixImpl(const OBJECT_CREATIONCTX* context, const char* catalogID, const char* classID);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IDatatype* m_rowMap = nullptr;
    IDatatype* m_columnMap = nullptr;
    std::string m_catalogID;
    std::string m_classID;
};

class CRemapDoubleMatrixImpl final : public CRemapMatrixImpl<double, IDoubleMatrix> {
public:
    explicit CRemapDoubleMatrixImpl(const OBJECT_CREATIONCTX* context)
        : CRemapMatrixImpl(context, math::kKernel, math::kDoubleMatrix)
    {
    }
};
class CRemapIntMatrixImpl final : public CRemapMatrixImpl<int, IIntMatrix> {
public:
    explicit CRemapIntMatrixImpl(const OBJECT_CREATIONCTX* context)
        : CRemapMatrixImpl(context, math::kKernel, math::kIntMatrix)
    {
    }
};

}  // namespace Qev
