#pragma once
// Two searches along a vector (a double matrix of one row or one column;
// a 1 x 1 matrix counts as a row).
//
// IndexCompareInVector ("IndexCompareInVector"): the position of the first
// item strictly greater than CompareValue, or -1.
//   Input:      InputMatrix (double-matrix)
//   Output:     OutputIndex (int)
//   Parameters: Type (combo Max), CompareValue (double, 0)
//
// MaxInVector ("MaxInVector"): the largest item from position ParamIndex on
// (a negative start counts as 0; the first of equal maxima wins) and its
// position. A start beyond the vector writes nothing and fails the activation.
//   Input:      InputMatrix (double-matrix)
//   Outputs:    OutputIndex (double: the maximum), OutputMax (int: its position)
//   Parameter:  ParamIndex (int, 0)
#include <cstdint>

#include "qev/IMatrix.h"
#include "sdk/catalog_block.h"

namespace Qev {

namespace math {

// The input vector and its orientation, fixed at Init.
class CVectorSearch : public CCatalogBlock {
public:
    explicit CVectorSearch(const OBJECT_CREATIONCTX* context);

protected:
    // Binds the input and checks that it is a vector; false after the message.
    bool BindInput();
    std::int32_t Length() const;
    double Item(std::int32_t k) const;
    void OnDone() override;

private:
    IDoubleMatrix* m_inputDatatype = nullptr;
    IMatrix<double>* m_input = nullptr;
    bool m_columnVector = false;
};

}  // namespace math

class CIndexCompareInVector final : public math::CVectorSearch {
public:
    explicit CIndexCompareInVector(const OBJECT_CREATIONCTX* context) : CVectorSearch(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_compare = nullptr;
    double m_compareValue = 0.0;
    IInt* m_type = nullptr;
    IInt* m_output = nullptr;
};

class CMaxInVector final : public math::CVectorSearch {
public:
    explicit CMaxInVector(const OBJECT_CREATIONCTX* context) : CVectorSearch(context) {}

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_position = nullptr;
    IDouble* m_maximum = nullptr;
    IInt* m_start = nullptr;
};

}  // namespace Qev
