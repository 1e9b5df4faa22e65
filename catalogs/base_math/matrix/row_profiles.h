#pragma once
// Blocks that treat each row of a matrix as a profile (a histogram, say).
//
// MinLeftRight ("MinLeftRight"): for each row of an int matrix, the first and
// the last column whose item reaches a hundredth of the row's maximum (integer
// division), as one row of a rows x 2 int matrix; (0, columns - 1) when no
// item reaches it.
//   Input input_matrix (int-matrix), output output_matrix (int-matrix, rows x 2)
//
// RemoveIsolatedZeros ("remove_isolated_zeros_matrix"): a copy of a double
// matrix where each zero between two items not both zero takes a third of
// their sum, and they keep two thirds each (the sum of the three stays).
//   Input input_matrix (double-matrix), output output_matrix (its size)
//
// An input re-initialised with another size than at Init fails the activation.
#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMinLeftRight final : public math::CMatrixBlock {
public:
    explicit CMinLeftRight(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_shape;
};

class CRemoveIsolatedZeros final : public math::CMatrixBlock {
public:
    explicit CRemoveIsolatedZeros(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_shape;
};

}  // namespace Qev
