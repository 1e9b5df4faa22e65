#pragma once
// DoubleVectorToMatrix ("double_vector_to_matrix"): collects successive input
// vectors into a matrix of fixed size, one vector per column (horizontal) or
// per row (vertical), at a position that advances cyclically before each
// write; the whole matrix is output after every vector.
//
// Parameters: length (int, at least 1, default 500, design time only): the
//             number of vectors of a full matrix
//             mode (combo Horizontal, Vertical; design time only)
//             direction (combo LeftToRight, RightToLeft)
// Input:      vector (double-matrix; its length v is the larger of its row
//             and column counts, and its first v items are the vector)
// Output:     matrix (double-matrix, v x length or length x v)
#include <cstdint>

#include "catalogs/base_math/matrix/matrix_block.h"

class CVectorToMatrix final : public Qev::math::CMatrixBlock {
public:
    explicit CVectorToMatrix(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr std::int32_t kDefaultLength = 500;
    enum Mode : std::int32_t { kHorizontal = 0, kVertical = 1 };
    enum Direction : std::int32_t { kLeftToRight = 0, kRightToLeft = 1 };

    void TakeParameters();

    Qev::IInt* m_length = nullptr;
    Qev::IInt* m_mode = nullptr;
    Qev::IInt* m_direction = nullptr;
    Qev::IDatatype* m_input = nullptr;
    Qev::IDatatype* m_output = nullptr;
    Qev::counted<Qev::IDoubleMatrix> m_store;
    Qev::math::Shape m_inputShape;
    std::int32_t m_vectorLength = 0;
    std::int32_t m_count = 0;
    std::int32_t m_storeMode = kHorizontal;
    std::int32_t m_position = 0;
};
