#pragma once
// MatrixGetItem ("GetItem") reads the item at a row and a column of its input
// matrix into a scalar output; MatrixSetItem ("SetItem") hands its input on
// with the item at a row and a column replaced by a value. Both work on double
// or int matrices ("Type", design time; the pins follow it). Rows and columns
// count from 0; an index outside the matrix fails the activation with an
// error and touches nothing.
//
// GetItem:  input InputMatrix, output OutputItem (double or int),
//           parameters RowNumber, ColNumber (>= 0), Type (combo Double, Int)
// SetItem:  input InputMatrix, output OutputMatrix (a copy of the input),
//           parameters RowNumber, ColNumber, Type (combo Double, Int), Value
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

enum MatrixItemType : std::int32_t { kItemDouble = 0, kItemInt = 1 };

class CGetItem final : public math::CMatrixBlock {
public:
    explicit CGetItem(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(std::int32_t type);

    IInt* m_rowParameter = nullptr;
    IInt* m_columnParameter = nullptr;
    IInt* m_typeParameter = nullptr;
    std::int32_t m_row = 0;
    std::int32_t m_column = 0;
    math::Element m_element = math::Element::Double;
    math::Shape m_shape;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

class CSetItem final : public math::CMatrixBlock {
public:
    explicit CSetItem(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(std::int32_t type);

    IInt* m_rowParameter = nullptr;
    IInt* m_columnParameter = nullptr;
    IInt* m_typeParameter = nullptr;
    math::Element m_element = math::Element::Double;
    math::Shape m_shape;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
